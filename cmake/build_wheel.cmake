# Builds the wheel of rateplot and rateseries (pyproject.toml) into
# OUTPUT_DIR: from a copy of the two packages, the version module and the
# project's files in STAGE, so that setuptools' build/ and egg-info never
# land in the source tree, and without isolation, so that Debian's
# setuptools and wheel build it and nothing is downloaded. Run by the build
# as a script:
#   cmake -DSOURCE_DIR=... -DSTAGE=... -DVERSION_MODULE=... -DPYTHON=... -DOUTPUT_DIR=... -P build_wheel.cmake
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
foreach(package rateplot rateseries)
  # The launchers are the installed tree's; the wheel has its entry points.
  file(COPY "${SOURCE_DIR}/${package}" DESTINATION "${STAGE}"
    FILES_MATCHING PATTERN "*.py" REGEX "/templates/[^/]+$"
    PATTERN launcher.py EXCLUDE
    PATTERN __pycache__ EXCLUDE)
endforeach()
file(COPY "${SOURCE_DIR}/pyproject.toml" "${SOURCE_DIR}/LICENSE" "${VERSION_MODULE}" DESTINATION "${STAGE}")
# One wheel in OUTPUT_DIR: the one of this version.
file(GLOB old "${OUTPUT_DIR}/*.whl")
if(old)
  file(REMOVE ${old})
endif()
execute_process(COMMAND "${PYTHON}" -m build --wheel --no-isolation --outdir "${OUTPUT_DIR}" "${STAGE}"
  WORKING_DIRECTORY "${STAGE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The wheel of rateplot and rateseries could not be built:\n${log}")
endif()
