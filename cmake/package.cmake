# `cpack -G DEB` (or `cpack --preset deb`) packs what `cmake --install`
# installs into a Debian package.
set(PACKAGE_VERSION "${PROJECT_VERSION}" CACHE STRING "Version of the packaged programs")
set(PACKAGE_CONTACT "windrate-tools maintainers <maintainers@example.org>"
  CACHE STRING "Maintainer of the package: name <address>")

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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-matplotlib, python3-jinja2, python3-tqdm")

include(CPack)
