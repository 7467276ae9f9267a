# Cross-builds the programs for 64-bit Windows on Linux with MinGW-w64
# (Debian g++-mingw-w64-x86-64-posix); the windows preset uses it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)

# Libraries, headers and packages come from the MinGW-w64 tree; programs
# (the test tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# nlohmann-json is header-only, so the host's copy serves. Found below /usr
# it would put all of /usr/include, the host's C library headers with it,
# before MinGW-w64's; so it is found in a root of its own in the build folder
# that holds nothing but its CMake files and its headers.
set(host_root "${CMAKE_BINARY_DIR}/host-headers")
if(EXISTS /usr/share/cmake/nlohmann_json AND NOT EXISTS "${host_root}/include/nlohmann")
  file(MAKE_DIRECTORY "${host_root}/share/cmake" "${host_root}/include")
  file(CREATE_LINK /usr/share/cmake/nlohmann_json "${host_root}/share/cmake/nlohmann_json" SYMBOLIC)
  file(CREATE_LINK /usr/include/nlohmann "${host_root}/include/nlohmann" SYMBOLIC)
endif()
# fast_float likewise; its CMake files are copied, not linked, as they find
# their headers from where they really lie.
if(EXISTS /usr/lib/cmake/FastFloat AND NOT EXISTS "${host_root}/include/fast_float")
  file(MAKE_DIRECTORY "${host_root}/lib/cmake" "${host_root}/include")
  file(COPY /usr/lib/cmake/FastFloat DESTINATION "${host_root}/lib/cmake")
  file(CREATE_LINK /usr/include/fast_float "${host_root}/include/fast_float" SYMBOLIC)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${host_root}")

# One .exe each and no DLL beside it: the C and C++ runtime and the threads
# library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
