# Where `cmake --install` puts things. On Linux the layout command-line tools
# use: the programs in bin/, a man page each in share/man/man1/, the README
# with docs/, the changelog, the licence and the example test folders in
# share/doc/<package>/ with the JSON Schemas of the --json documents in its
# schema/, rateplot's Python package in share/<package>/. On Windows a folder
# to unpack anywhere: the programs in bin/, the README with docs/, the
# changelog, the licence, the examples and the schemas at its top, the man pages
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

# python_command(<name>): the Python command <name>, whose package is the
# source folder <name>/ with its launcher <name>/launcher.py. Installed, the
# launcher is bin/<name> and finds the package in ../share/windrate-tools/
# from its own folder, in any prefix. The build tree mirrors that layout
# (the launcher copied into bin/, the package linked into
# share/windrate-tools/), so build/<preset>/bin/<name> runs as installed and
# sees every edit of the package at once.
function(python_command name)
  set(package_dir "${CMAKE_INSTALL_DATADIR}/windrate-tools")
  install(PROGRAMS "${name}/launcher.py" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME "${name}")
  install(DIRECTORY "${name}" DESTINATION "${package_dir}"
    FILES_MATCHING PATTERN "*.py" REGEX "/templates/[^/]+$"
    PATTERN launcher.py EXCLUDE
    PATTERN __pycache__ EXCLUDE)
  configure_file("${name}/launcher.py" "${PROJECT_BINARY_DIR}/bin/${name}" COPYONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/${package_dir}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${name}" "${PROJECT_BINARY_DIR}/${package_dir}/${name}" SYMBOLIC)
endfunction()

# The tools' version and the commit they were built from, in a module
# beside the packages (cmake/tools_version.cmake): written now and checked
# at every build, installed beside them.
include(cmake/tools_version.cmake)
find_program(GIT git)
set(TOOLS_VERSION_MODULE "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/windrate-tools/windrate_tools_version.py")
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/windrate-tools")
write_tools_version("${PROJECT_SOURCE_DIR}" "${TOOLS_VERSION_MODULE}" "${PROJECT_VERSION}" "${GIT}")
add_custom_target(tools_version ALL
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DOUTPUT=${TOOLS_VERSION_MODULE}"
          "-DVERSION=${PROJECT_VERSION}" "-DGIT=${GIT}" -P "${PROJECT_SOURCE_DIR}/cmake/tools_version.cmake"
  BYPRODUCTS "${TOOLS_VERSION_MODULE}"
  COMMENT "The tools' version and commit"
  VERBATIM)
install(FILES "${TOOLS_VERSION_MODULE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/windrate-tools")

python_command(rateplot)
if(WIN32)
  install(FILES rateplot/rateplot.cmd DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
install(FILES README.md CHANGELOG.md LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}")
# The pages the README links to, beside it as in the source tree, so that its
# links and the figures they show hold in an installation too.
install(DIRECTORY docs/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs" FILES_MATCHING PATTERN "*.md")
install(DIRECTORY examples/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples"
  PATTERN CMakeLists.txt EXCLUDE
  PATTERN __pycache__ EXCLUDE)
install(DIRECTORY schema/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/schema" FILES_MATCHING PATTERN "*.schema.json")
python_command(rateseries)
if(WIN32)
  install(FILES rateseries/rateseries.cmd DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
