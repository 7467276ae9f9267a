# Run by cpack after it packed: the wheel of rateplot and rateseries beside
# the package it made (the .deb, the zip) in its package folder, for those
# who install the Python tools with pip. (CPACK_PACKAGE_FILES names the
# packages where cpack built them, not where it puts them.)
file(COPY "${CPACK_TOOLS_WHEEL}" DESTINATION "${CPACK_PACKAGE_DIRECTORY}")
