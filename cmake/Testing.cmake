# One registration for every GoogleTest program:
#
#   smoothing_add_gtest(<name> SOURCES <file>... [LIBRARIES <library>...] [OFFSCREEN]
#                       [ENVIRONMENT <NAME=value>...] [PROPERTIES <property> <value>...]
#                       [TEST_PREFIX <prefix>] [TEST_NAME <test name>])
#
# builds <name>, held to our warnings, and registers each of its tests with ctest as the program
# lists them after its build, their names after TEST_PREFIX; TEST_NAME instead registers the
# whole program as one test of that name. OFFSCREEN runs the tests on Qt's offscreen platform:
# the test target picks it, never the program. A property value may be a list, such as an
# ENVIRONMENT of more than one variable.
include_guard(GLOBAL)
include(GoogleTest)

function(smoothing_add_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OFFSCREEN" "TEST_PREFIX;TEST_NAME"
                        "SOURCES;LIBRARIES;ENVIRONMENT;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "smoothing_add_gtest(${name}): SOURCES wanted, and no arguments but "
                        "the documented ones: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  smoothing_warnings(${name})
  # In the Windows build its tests are listed, as they are run, under Wine in the build's prefix.
  if(TARGET wine_prefix)
    add_dependencies(${name} wine_prefix)
  endif()

  # PARSE_ARGV keeps a list value as one element, its own semicolons escaped; so do these.
  set(properties "${arg_PROPERTIES}")
  set(environment "${arg_ENVIRONMENT}")
  if(arg_OFFSCREEN)
    list(PREPEND environment QT_QPA_PLATFORM=offscreen)
  endif()
  if(environment)
    string(REPLACE ";" "\\;" environment "${environment}")
    list(APPEND properties ENVIRONMENT "${environment}")
  endif()

  # Under Wine each start of a program costs a second and now and then fails without a word: a
  # directory that sets SMOOTHING_WHOLE_TEST_PROGRAMS runs each program once, all its tests in it.
  if(SMOOTHING_WHOLE_TEST_PROGRAMS AND NOT arg_TEST_NAME)
    set(arg_TEST_NAME ${name})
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
