# The Python tools' version module, windrate_tools_version.py beside their
# packages in share/windrate-tools/: the project's version, the one the
# programs print, and the commit the build was made from (`git describe
# --always --dirty`), so that rateplot, rateseries and the report name the
# source of what ran. Written when the build is configured and checked again
# at every build (this file run with `cmake -P`), so that a commit made since
# the configuration is not shown as the old one; rewritten only when it
# changes. From a source tree without a .git of its own (a tarball, a zip,
# one unpacked inside another checkout), the commit is unknown (None).
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... [-DGIT=...] -P tools_version.cmake

function(write_tools_version source_dir output version git)
  set(commit "None")
  # Only the source tree's own repository: a tarball unpacked inside some
  # other checkout has no .git of its own and must not be given that
  # checkout's commit.
  if(git AND EXISTS "${source_dir}/.git")
    execute_process(COMMAND "${git}" describe --always --dirty WORKING_DIRECTORY "${source_dir}"
      OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result ERROR_QUIET)
    # A name of git's own making: a tag, a hash, "-dirty"; anything else
    # (a tag with a quote) is not written into Python source.
    if(result EQUAL 0 AND described MATCHES "^[A-Za-z0-9._+-]+$")
      set(commit "\"${described}\"")
    endif()
  endif()
  set(text "\"\"\"The version of the programs and of rateplot and rateseries, and the commit
they were built from (None: built from a source tree without git). Written
by the build (cmake/tools_version.cmake); not to be edited.\"\"\"

VERSION = \"${version}\"
COMMIT = ${commit}
")
  if(EXISTS "${output}")
    file(READ "${output}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${output}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  write_tools_version("${SOURCE_DIR}" "${OUTPUT}" "${VERSION}" "${GIT}")
endif()
