# One registration for every GoogleTest program, in whichever build, Linux or Windows:
#
#   smoothing_add_gtest(<name> SOURCES <file>... [LIBRARIES <library>...] [OFFSCREEN] [ONE_START]
#                       [ENVIRONMENT <NAME=value>...] [PROPERTIES <property> <value>...]
#                       [TEST_PREFIX <prefix>] [TEST_NAME <test name>])
#
# builds <name>, held to our warnings, and registers each of its tests with ctest as the program
# lists them after its build, their names after TEST_PREFIX; TEST_NAME instead registers the
# whole program as one test of that name. OFFSCREEN is for a program whose tests make windows:
# they show where nobody sees them, on Qt's offscreen platform (the test target picks it, never
# the program) or, under Wine, on a private Xvfb of the program's own (cmake/wine-desktop-run.sh).
# ONE_START runs the whole program as one test named <name> in the Windows build, where each start
# of Wine costs a second: for programs whose tests share no window that could meet another's. A
# property value may be a list, such as an ENVIRONMENT of more than one variable.
#
# In the Windows build every program runs under Wine (cmake/wine-run.sh) and marks its entry
# (tests/windows/entry_mark.cpp), so that a start Wine fails before the program's own code runs is
# told from a failing test and is started once more.
include_guard(GLOBAL)
include(GoogleTest)

function(smoothing_add_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OFFSCREEN;ONE_START" "TEST_PREFIX;TEST_NAME"
                        "SOURCES;LIBRARIES;ENVIRONMENT;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "smoothing_add_gtest(${name}): SOURCES wanted, and no arguments but "
                        "the documented ones: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  smoothing_warnings(${name})
  # In the Windows build its tests are listed, as they are run, under Wine in the build's prefix.
  if(WIN32)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/windows/entry_mark.cpp)
    add_dependencies(${name} wine_prefix)
    set(runner wine-run.sh)
    if(arg_OFFSCREEN)
      set(runner wine-desktop-run.sh)
    endif()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "${PROJECT_SOURCE_DIR}/cmake/${runner};--marked;${CMAKE_BINARY_DIR}/wine")
    if(arg_ONE_START AND NOT arg_TEST_NAME)
      set(arg_TEST_NAME ${name})
    endif()
  endif()

  # PARSE_ARGV keeps a list value as one element, its own semicolons escaped; so do these.
  set(properties "${arg_PROPERTIES}")
  set(environment "${arg_ENVIRONMENT}")
  if(arg_OFFSCREEN AND NOT WIN32)
    list(PREPEND environment QT_QPA_PLATFORM=offscreen)
  endif()
  if(environment)
    string(REPLACE ";" "\\;" environment "${environment}")
    list(APPEND properties ENVIRONMENT "${environment}")
  endif()

  if(arg_TEST_NAME)
    add_test(NAME ${arg_TEST_NAME} COMMAND ${name})
    if(properties)
      set_tests_properties(${arg_TEST_NAME} PROPERTIES ${properties})
    endif()
    return()
  endif()

  # gtest_discover_tests hands its properties to the listing step on a command line, which splits
  # every list value: list values are set by a script of ours that ctest reads after the one that
  # adds the tests.
  set(plain)
  set(listed)
  list(LENGTH properties count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(key_at RANGE 0 ${last} 2)
      math(EXPR value_at "${key_at} + 1")
      list(GET properties ${key_at} key)
      list(GET properties ${value_at} value)
      if(value MATCHES ";")
        string(APPEND listed " ${key} [==[${value}]==]")
      else()
        list(APPEND plain ${key} "${value}")
      endif()
    endforeach()
  endif()
  set(prefix)
  if(arg_TEST_PREFIX)
    set(prefix TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  gtest_discover_tests(${name} ${prefix} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS
                       PROPERTIES ${plain})
  if(listed)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_list_properties.cmake)
    file(WRITE ${script} "if(${name}_TESTS)\n"
                         "  set_tests_properties(\${${name}_TESTS} PROPERTIES${listed})\n"
                         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()
