# Where `cmake --install` puts things. On Linux the layout command-line tools
# use: the programs in bin/, a man page each in share/man/man1/, the README
# and the example test folders in share/doc/<package>/ with the JSON Schemas
# of the --json documents in its schema/, rateplot's Python package in
# share/<package>/. On Windows a folder to unpack anywhere: the programs in
# bin/, the README, the examples and the schemas at its top, the man pages
# rendered as text in man/ (Windows has no man), rateplot as on Linux with a
# .cmd beside its launcher for cmd and PowerShell.
set(tool_programs windrate profrate peakrate)

if(WIN32)
  set(doc_dir_default .)
else()
  # The doc folder is named for the package, as Debian expects it.
  set(doc_dir_default share/doc/windrate-tools)
endif()
set(CMAKE_INSTALL_DOCDIR "${doc_dir_default}" CACHE PATH "Documentation (README, examples)")
include(GNUInstallDirs)

# The build tree mirrors bin/, so that its programs can go on PATH as they are.
set_target_properties(${tool_programs} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

install(TARGETS ${tool_programs} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
set(man_pages ${tool_programs} rateplot rateseries)
if(WIN32)
  include(cmake/man_text.cmake)
else()
  foreach(page IN LISTS man_pages)
    install(FILES "man/${page}.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  endforeach()
endif()
# rateplot: its launcher finds the package in ../share/windrate-tools/ from
# its own folder, in any prefix.
install(PROGRAMS rateplot/launcher.py DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME rateplot)
if(WIN32)
  install(FILES rateplot/rateplot.cmd DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
install(DIRECTORY rateplot DESTINATION "${CMAKE_INSTALL_DATADIR}/windrate-tools"
  FILES_MATCHING PATTERN "*.py"
  PATTERN launcher.py EXCLUDE
  PATTERN __pycache__ EXCLUDE)
install(FILES README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(DIRECTORY examples/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples"
  PATTERN CMakeLists.txt EXCLUDE
  PATTERN __pycache__ EXCLUDE)
install(DIRECTORY schema/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/schema" FILES_MATCHING PATTERN "*.schema.json")
# rateseries as rateplot, its templates with its package; in the build tree
# a launcher in bin/ that runs the sources beside the built programs.
install(PROGRAMS rateseries/launcher.py DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME rateseries)
if(WIN32)
  install(FILES rateseries/rateseries.cmd DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
install(DIRECTORY rateseries DESTINATION "${CMAKE_INSTALL_DATADIR}/windrate-tools"
  FILES_MATCHING PATTERN "*.py" PATTERN "*.html" PATTERN "*.css"
  PATTERN launcher.py EXCLUDE
  PATTERN __pycache__ EXCLUDE)
configure_file(rateseries/build_tree.py.in "${PROJECT_BINARY_DIR}/bin/rateseries" @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
