# The wheel of rateplot and rateseries (pyproject.toml), built with the
# project: build/<preset>/wheel/windrate_tools-<version>-py3-none-any.whl.
# The Windows zip carries it at its top, and packing puts it beside the
# .deb and the zip (cmake/copy_wheel.cmake). It needs an interpreter with
# Debian's python3-build, python3-setuptools and python3-wheel; without one
# the wheel is left out, and with REQUIRE_ALL_TESTS (CI) that stops the
# configuration.
include(cmake/python_with.cmake)
find_python_with(PYTHON_WHEEL build setuptools wheel)
if(NOT PYTHON_WHEEL)
  message(STATUS "No Python 3 with build, setuptools and wheel: the wheel of rateplot and rateseries is left out")
  return()
endif()
set(WHEEL_FILE "${PROJECT_BINARY_DIR}/wheel/windrate_tools-${PROJECT_VERSION}-py3-none-any.whl")
file(GLOB_RECURSE wheel_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/rateplot/*.py"
  "${PROJECT_SOURCE_DIR}/rateseries/*.py" "${PROJECT_SOURCE_DIR}/rateseries/*/templates/*")
add_custom_command(OUTPUT "${WHEEL_FILE}"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DSTAGE=${PROJECT_BINARY_DIR}/wheel-source"
          "-DVERSION_MODULE=${TOOLS_VERSION_MODULE}" "-DPYTHON=${PYTHON_WHEEL}"
          "-DOUTPUT_DIR=${PROJECT_BINARY_DIR}/wheel" -P "${PROJECT_SOURCE_DIR}/cmake/build_wheel.cmake"
  DEPENDS ${wheel_sources} "${PROJECT_SOURCE_DIR}/pyproject.toml" "${PROJECT_SOURCE_DIR}/LICENSE"
          "${TOOLS_VERSION_MODULE}" "${PROJECT_SOURCE_DIR}/cmake/build_wheel.cmake"
  COMMENT "The wheel of rateplot and rateseries"
  VERBATIM)
add_custom_target(wheel ALL DEPENDS "${WHEEL_FILE}")
add_dependencies(wheel tools_version)
if(WIN32)
  install(FILES "${WHEEL_FILE}" DESTINATION .)
endif()
# Packing puts the wheel beside the package it made.
set(CPACK_TOOLS_WHEEL "${WHEEL_FILE}")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/copy_wheel.cmake")
