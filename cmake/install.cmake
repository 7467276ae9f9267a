# Where `cmake --install` puts things. On Linux the layout command-line tools
# use: the programs in bin/, a man page each in share/man/man1/, the README
# and the example test folders in share/doc/<package>/. On Windows a folder
# to unpack anywhere: the programs in bin/, the README and the examples at
# its top, the man pages rendered as text in man/ (Windows has no man).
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
if(WIN32)
  include(cmake/man_text.cmake)
else()
  foreach(program IN LISTS tool_programs)
    install(FILES "man/${program}.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  endforeach()
endif()
install(FILES README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(DIRECTORY examples/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples"
  PATTERN CMakeLists.txt EXCLUDE
  PATTERN __pycache__ EXCLUDE)
