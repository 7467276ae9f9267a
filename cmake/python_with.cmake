# find_python_with(<var> <module>...): sets the cache variable <var> to the
# first Python 3 interpreter that can import every <module>, or to an empty
# value when none can. The system's interpreter is tried before the first
# python3 on PATH, which may be a version manager's that does not see the
# distribution's packages (python3-matplotlib, python3-jsonschema).
# With REQUIRE_ALL_TESTS on, finding none stops the configuration, so that
# CI cannot pass with tests silently left out.
function(find_python_with var)
  if(${var})
    return()
  endif()
  find_program(_path_python3 NAMES python3 NO_CACHE)
  set(candidates /usr/bin/python3 /usr/local/bin/python3 ${_path_python3})
  if(Python3_EXECUTABLE)
    list(APPEND candidates ${Python3_EXECUTABLE})
  endif()
  list(REMOVE_DUPLICATES candidates)
  list(JOIN ARGN ", " modules)
  foreach(candidate IN LISTS candidates)
    if(EXISTS "${candidate}")
      execute_process(COMMAND "${candidate}" -c "import ${modules}"
                      RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
      if(result EQUAL 0)
        set(${var} "${candidate}" CACHE FILEPATH "Python 3 interpreter with ${modules}" FORCE)
        message(STATUS "Python 3 with ${modules}: ${candidate}")
        return()
      endif()
    endif()
  endforeach()
  set(${var} "" CACHE FILEPATH "Python 3 interpreter with ${modules}" FORCE)
  if(REQUIRE_ALL_TESTS)
    message(FATAL_ERROR "No Python 3 interpreter can import ${modules}; install the Debian packages "
                        "(python3-<module>) or turn REQUIRE_ALL_TESTS off")
  endif()
  message(STATUS "No Python 3 interpreter can import ${modules}: the tests that need it are left out")
endfunction()
