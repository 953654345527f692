# The Windows build, cross-built with mingw-w64 (toolchain cmake/mingw-w64.cmake): the program
# code, the Windows platform layer and the test executables of its Wine tier. The desktop shell
# is not built for Windows (docs/windows.md). Included by the top-level CMakeLists.txt.

# nlohmann/json is header-only: its headers from the build machine, copied apart so that no
# other header of the build machine comes onto the cross compiler's include path.
find_path(SV_HOST_JSON_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(SV_JSON_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
file(COPY ${SV_HOST_JSON_DIR}/nlohmann DESTINATION ${SV_JSON_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${SV_JSON_INCLUDE})

# The program's environment-file loader sets variables with POSIX setenv; the Windows build
# gives it one that writes Windows' environment.
set(SV_POSIX_ENV ${CMAKE_SOURCE_DIR}/src/platform/win32/posix)
target_sources(sv_core PRIVATE ${SV_POSIX_ENV}/environment.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/app/env_file.cpp PROPERTIES
  COMPILE_OPTIONS "-include;${SV_POSIX_ENV}/posix_env.h")

# The Windows layer.
sv_library(sv_win32 DIRS src/platform/win32 LIBS sv_core user32 advapi32)
target_compile_definitions(sv_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# GoogleTest from Debian's sources (package googletest), built with the cross compiler.
set(SV_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
if(NOT EXISTS ${SV_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${SV_GOOGLETEST_SOURCE}: install the Debian package googletest (scripts/setup.sh --test)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${SV_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_subdirectory(tests/win32)
