# The Linux side of the Windows build (cmake/Windows.cmake), built inside it: pack_picture for the
# stored pictures, and the end-to-end tests that run that build's .exe files under Wine, each on a
# private Xvfb with openbox and in a copy of the build's Wine prefix.
if(NOT SMOOTHING_WINDOWS_BUILD)
  message(FATAL_ERROR "SMOOTHING_WINE_HOST is the Windows build's own: SMOOTHING_WINDOWS_BUILD wanted")
endif()

add_subdirectory(src/smoothing)
add_executable(pack_picture tools/pack_picture.cpp)
set_target_properties(pack_picture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_libraries(pack_picture PRIVATE smoothing)
smoothing_warnings(pack_picture)

include(CTest)
if(NOT BUILD_TESTING)
  return()
endif()
find_package(GTest REQUIRED)
include(cmake/Testing.cmake)
set(smoothing_session_cache ${CMAKE_BINARY_DIR}/session-cache)
add_subdirectory(tests/support)
add_subdirectory(tests/wine)
add_subdirectory(bench/win32)
