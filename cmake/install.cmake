# Where `cmake --install` puts things, in the layout command-line tools use:
# the programs in bin/, a man page each in share/man/man1/, the README and
# the example test folders in share/doc/<package>/ with the JSON Schemas of
# the --json documents in its schema/, rateplot's Python package in
# share/<package>/.
set(tool_programs windrate profrate peakrate)

# The doc folder is named for the package, as Debian expects it.
set(CMAKE_INSTALL_DOCDIR "share/doc/windrate-tools" CACHE PATH "Documentation (README, examples)")
include(GNUInstallDirs)

# The build tree mirrors bin/, so that its programs can go on PATH as they are.
set_target_properties(${tool_programs} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

install(TARGETS ${tool_programs} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
foreach(program IN LISTS tool_programs ITEMS rateplot)
  install(FILES "man/${program}.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()
# rateplot: its launcher finds the package in ../share/windrate-tools/ from
# its own folder, in any prefix.
install(PROGRAMS rateplot/launcher.py DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME rateplot)
install(DIRECTORY rateplot DESTINATION "${CMAKE_INSTALL_DATADIR}/windrate-tools"
  FILES_MATCHING PATTERN "*.py"
  PATTERN launcher.py EXCLUDE
  PATTERN __pycache__ EXCLUDE)
install(FILES README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(DIRECTORY examples/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples"
  PATTERN CMakeLists.txt EXCLUDE
  PATTERN __pycache__ EXCLUDE)
install(DIRECTORY schema/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/schema" FILES_MATCHING PATTERN "*.schema.json")
