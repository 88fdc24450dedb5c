# The Windows build, read by the top-level CMakeLists.txt under cmake/mingw-w64-x86_64.cmake: the
# pixel core, its tests and the Windows side of the program, every .exe linked statically so that
# it needs no DLL beside it; the tests run under Wine in the build's own prefix (cmake/wine-run.sh).
# Build-time tools and the end-to-end harness are Linux programs, built by a host build of their
# own (cmake/WineHost.cmake) inside this one.
enable_language(RC)
# Windows 10's interface, for the DPI-awareness calls.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)
add_link_options(-static "$<$<CONFIG:Release,MinSizeRel>:-s>")
# No link time in the image, so that one commit links to one file; and marked for Remote Desktop
# sessions, beside the relocation and non-executable data that the PE linker already marks.
add_link_options(LINKER:--no-insert-timestamp LINKER:--tsaware)
# A stack protector and fortified calls in the optimised builds, as Debian's hardening: the checks
# of both are MinGW's libssp, which the driver links only when told so.
set(smoothing_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options("$<${smoothing_optimised}:-fstack-protector-strong>")
add_compile_definitions("$<${smoothing_optimised}:_FORTIFY_SOURCE=2>")
add_link_options("$<${smoothing_optimised}:-fstack-protector-strong>")

add_subdirectory(src/smoothing)
include(CTest)

# The Linux side: pack_picture for the stored pictures, and the harness that drives .exe files
# under Wine on a private X server. Its tests join this build's ctest run.
include(ExternalProject)
set(smoothing_host_dir ${CMAKE_BINARY_DIR}/host)
set(smoothing_pack_picture ${smoothing_host_dir}/tools/pack_picture)
ExternalProject_Add(host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${smoothing_host_dir}
  CMAKE_ARGS -DSMOOTHING_WINE_HOST=ON -DSMOOTHING_WINDOWS_BUILD=${CMAKE_BINARY_DIR}
             -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DSMOOTHING_WERROR=${SMOOTHING_WERROR}
             -DBUILD_TESTING=${BUILD_TESTING}
  BUILD_ALWAYS TRUE
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${smoothing_pack_picture}
  USES_TERMINAL_BUILD TRUE)

include(cmake/StoredDescription.cmake)
include(cmake/DescriptionFaults.cmake)
# The program's Windows resources: its icon, version, manifest and stored items.
add_subdirectory(packaging/windows)
add_subdirectory(src/platform)
add_subdirectory(src/app)
smoothing_add_release(program)

if(NOT BUILD_TESTING)
  return()
endif()

# The Wine prefix every test runs in, made once per build; each run copies it (cmake/wine-run.sh).
set(smoothing_wine_dir ${CMAKE_BINARY_DIR}/wine)
add_custom_command(
  OUTPUT ${smoothing_wine_dir}/prefix/.made
  COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh --make ${smoothing_wine_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh
  COMMENT "Making the tests' Wine prefix in ${smoothing_wine_dir}"
  VERBATIM)
add_custom_target(wine_prefix ALL DEPENDS ${smoothing_wine_dir}/prefix/.made)

# GoogleTest for the target, from Debian's source package.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(cmake/Testing.cmake)

# The same test folders as the Linux build's, each registering its programs for this backend.
add_subdirectory(tests/support)
add_subdirectory(tests/smoothing)
add_subdirectory(tests/platform)
add_subdirectory(tests/app)
add_subdirectory(tests/windows)
add_subdirectory(bench/win32)

# The host build's tests, listed after this build's own.
file(WRITE ${CMAKE_BINARY_DIR}/host_tests.cmake "subdirs(\"${smoothing_host_dir}\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/host_tests.cmake)
