# A program's stored items, packed into it at build time and read back with LoadStoredItem(name):
# its forms' descriptions, their pictures in the stored form, and files as they are. The same
# functions and arguments in both builds, so that a target packs its items the same way on each;
# only where they end up differs. On Linux they are Qt resources under /stored, compiled with Qt
# Core in an object library of their own, so that the program's own sources see no Qt; on Windows
# each item is an RCDATA resource of the .exe under its name, which FindResource finds, and the
# pictures are packed by the Linux side's pack_picture (cmake/WineHost.cmake). Items are stored
# uncompressed, so that they are read where they lie.
include_guard(GLOBAL)

# rcc's first format keeps no file times: later ones store each file's time, or SOURCE_DATE_EPOCH
# as it was when rcc last ran, so that one commit's program would differ by the day it was built.
set(smoothing_rcc_options --no-compress --format-version 1)

# smoothing_add_stored_items(<name>)
#
# An object library for one program's packed items, filled by the functions below and linked by
# that program.
function(smoothing_add_stored_items name)
  add_library(${name} OBJECT)
  if(NOT WIN32)
    target_link_libraries(${name} PRIVATE Qt6::Core)
  endif()
endfunction()

# Each (item, file) pair stored into <target>, as one resource file named after <group>.
function(smoothing_store_files target group)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/stored_items/${target})
  set(pairs ${ARGN})
  if(NOT WIN32)
    set(files)
    while(pairs)
      list(POP_FRONT pairs item file)
      set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${item})
      list(APPEND files ${file})
    endwhile()
    qt_add_resources(${target} ${group} PREFIX /stored FILES ${files}
                     OPTIONS ${smoothing_rcc_options})
    return()
  endif()
  set(script "// Made by cmake/StoredDescription.cmake.\n")
  set(files)
  while(pairs)
    list(POP_FRONT pairs item file)
    string(APPEND script "${item} RCDATA \"${file}\"\n")
    list(APPEND files ${file})
  endwhile()
  file(CONFIGURE OUTPUT ${dir}/${group}.rc CONTENT "${script}" @ONLY)
  target_sources(${target} PRIVATE ${dir}/${group}.rc)
  # windres reads the files the script names without telling the build.
  set_source_files_properties(${dir}/${group}.rc PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()

# smoothing_add_stored_description(<target> CLASS <FormClass> DESCRIPTION <text> PICTURES <bmp>...)
#
# Packs a form's stored description into <target>: the text as item <FormClass>, each BMP in the
# picture's stored form as item <file name with .bmp replaced by .picture>.
function(smoothing_add_stored_description target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CLASS;DESCRIPTION" "PICTURES")
  if(NOT arg_CLASS OR NOT arg_DESCRIPTION OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR
      "smoothing_add_stored_description(<target> CLASS <FormClass> DESCRIPTION <text> PICTURES <bmp>...)")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/stored_items/${target})
  cmake_path(ABSOLUTE_PATH arg_DESCRIPTION BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(pairs ${arg_CLASS} ${arg_DESCRIPTION})
  if(WIN32)
    set(tool ${smoothing_pack_picture})
    set(tool_target host)
  else()
    set(tool pack_picture)
    set(tool_target pack_picture)
  endif()
  foreach(bmp IN LISTS arg_PICTURES)
    cmake_path(ABSOLUTE_PATH bmp BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    cmake_path(GET bmp FILENAME file_name)
    string(REGEX REPLACE "\\.bmp$" ".picture" item ${file_name})
    if(item STREQUAL file_name)
      message(FATAL_ERROR "smoothing_add_stored_description: ${bmp} does not end in .bmp")
    endif()
    set(picture ${dir}/${item})
    add_custom_command(
      OUTPUT ${picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${tool} ${bmp} ${picture}
      DEPENDS ${tool_target} ${bmp}
      COMMENT "Packing ${file_name} into its stored form"
      VERBATIM)
    set_source_files_properties(${picture} PROPERTIES GENERATED TRUE)
    list(APPEND pairs ${item} ${picture})
  endforeach()
  # Named after the target too, as two programs' items in one folder may hold the same class.
  smoothing_store_files(${target} stored_${target}_${arg_CLASS} ${pairs})
endfunction()

# smoothing_add_stored_file(<target> ITEM <name> FILE <file>): packs a file as it is as item <name>.
function(smoothing_add_stored_file target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ITEM;FILE" "")
  if(NOT arg_ITEM OR NOT arg_FILE OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "smoothing_add_stored_file(<target> ITEM <name> FILE <file>)")
  endif()
  cmake_path(ABSOLUTE_PATH arg_FILE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  smoothing_store_files(${target} stored_${arg_ITEM} ${arg_ITEM} ${arg_FILE})
endfunction()

# smoothing_add_stored_icon(<target> ITEM <name> FILE <png> SIZES <side>...): packs a square PNG as
# the window icon's ready pixels at each side, made by pack_icon at build time, as item <name>.
# Linux only: on Windows the window's icon is the .exe's MAINICON (packaging/windows/).
function(smoothing_add_stored_icon target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ITEM;FILE" "SIZES")
  if(NOT arg_ITEM OR NOT arg_FILE OR NOT arg_SIZES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "smoothing_add_stored_icon(<target> ITEM <name> FILE <png> SIZES <side>...)")
  endif()
  if(WIN32)
    message(FATAL_ERROR "smoothing_add_stored_icon(${target}): on Windows the icon is MAINICON")
  endif()
  cmake_path(ABSOLUTE_PATH arg_FILE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/stored_items/${target}/${arg_ITEM}.icon)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/stored_items/${target}
    COMMAND pack_icon ${arg_FILE} ${icon} ${arg_SIZES}
    DEPENDS pack_icon ${arg_FILE}
    COMMENT "Packing ${arg_ITEM} at ${arg_SIZES}"
    VERBATIM)
  set_source_files_properties(${icon} PROPERTIES GENERATED TRUE)
  # Named after the target too: each packs its own file, and two in one folder would otherwise
  # share one resource file naming only one of them.
  smoothing_store_files(${target} stored_${target}_${arg_ITEM} ${arg_ITEM} ${icon})
endfunction()
