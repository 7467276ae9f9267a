# `cpack -G DEB` (or `cpack --preset deb`) packs what `cmake --install`
# installs into a Debian package.
set(PACKAGE_VERSION "${PROJECT_VERSION}" CACHE STRING "Version of the packaged programs")
# The maintainer is whoever builds the package: by default Debian's
# DEBFULLNAME and DEBEMAIL, as dch and dh_make take them, else the git
# identity of the source tree. Without either the programs build and test as
# usual, and packing a .deb asks for -DPACKAGE_CONTACT="Name <address>".
if(NOT DEFINED CACHE{PACKAGE_CONTACT})
  set(contact "")
  if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(contact "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    find_program(GIT git)
    if(GIT)
      execute_process(COMMAND "${GIT}" config user.name WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND "${GIT}" config user.email WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE address OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(name AND address)
        set(contact "${name} <${address}>")
      endif()
    endif()
  endif()
  set(PACKAGE_CONTACT "${contact}" CACHE STRING "Maintainer of the Debian package: Name <address>")
endif()
if(NOT PACKAGE_CONTACT)
  message(STATUS "No package maintainer known: packing a .deb needs -DPACKAGE_CONTACT=\"Name <address>\" "
                 "(or DEBFULLNAME and DEBEMAIL in the environment)")
endif()

set(CPACK_PACKAGE_NAME "windrate-tools")
set(CPACK_PACKAGE_VERSION "${PACKAGE_VERSION}")
set(CPACK_PACKAGE_CONTACT "${PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VENDOR "windrate-tools")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "score wind-field and dispersion model runs against reference data")
set(CPACK_PACKAGE_DESCRIPTION
  "Three console programs that read a model run's grid files in the DMNA text form
from a test folder and print a short German report: windrate gives the hit
rates of a wind field against a reference data set, profrate compares a
concentration grid with measured vertical profiles, peakrate finds the
concentration maximum of three building cases. The exit code tells success or
the kind of failure, for use in shell scripts. rateplot draws their reports
as figures (png, svg, pdf) and sums up a series of tests; rateseries runs a
whole verification series and writes one HTML report.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "windrate-tools")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The C and C++ runtime the programs link against, as dpkg-shlibdeps finds
# it, added to what rateplot needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-matplotlib, python3-jinja2, python3-tqdm, python3-numpy, python3-scipy")
# The licence as Debian's copyright file, in the machine-readable format.
if(NOT WIN32)
  file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
  string(REGEX REPLACE "^MIT License\n\n(Copyright \\(c\\) )?([^\n]*)\n\n" "" licence_body "${licence}")
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
  set(licence_holder "${CMAKE_MATCH_1}")
  string(STRIP "${licence_body}" licence_body)
  string(REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
  string(REPLACE "\n" "\n " licence_body "${licence_body}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/copyright.in" "${PROJECT_BINARY_DIR}/copyright" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
endif()
# Packing without a maintainer stops with a message that says what to set.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/package_check.cmake")

include(CPack)
