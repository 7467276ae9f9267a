# Read by cpack before it packs: a Debian package needs a maintainer.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "The Debian package needs a maintainer: configure with "
                      "-DPACKAGE_CONTACT=\"Name <address>\" (or DEBFULLNAME and DEBEMAIL in the environment)")
endif()
