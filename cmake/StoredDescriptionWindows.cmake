# The stored items of cmake/StoredDescription.cmake, for the Windows build: each one an RCDATA
# resource of the .exe under its item name, which FindStoredItem finds with FindResource. The
# same functions with the same arguments, so that a target packs its items the same way on both.
# Pictures are packed by the host build's pack_picture (cmake/WineHost.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/PackPictures.cmake)

function(smoothing_add_stored_items name)
  add_library(${name} OBJECT)
endfunction()

# Appends `item RCDATA "file"` for each (item, file) pair to the target's resource script for
# `script_name`, and adds the script to the target.
function(smoothing_add_stored_rcdata target script_name)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/stored_items/${target})
  set(script "// Made by cmake/StoredDescriptionWindows.cmake.\n")
  set(files)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs item file)
    string(APPEND script "${item} RCDATA \"${file}\"\n")
    list(APPEND files ${file})
  endwhile()
  file(CONFIGURE OUTPUT ${dir}/${script_name}.rc CONTENT "${script}" @ONLY)
  target_sources(${target} PRIVATE ${dir}/${script_name}.rc)
  # windres reads the files the script names without telling the build.
  set_source_files_properties(${dir}/${script_name}.rc PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()

function(smoothing_add_stored_description target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CLASS;DESCRIPTION" "PICTURES")
  if(NOT arg_CLASS OR NOT arg_DESCRIPTION OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR
      "smoothing_add_stored_description(<target> CLASS <FormClass> DESCRIPTION <text> PICTURES <bmp>...)")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/stored_items/${target})
  cmake_path(ABSOLUTE_PATH arg_DESCRIPTION BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(pairs ${arg_CLASS} ${arg_DESCRIPTION})
  smoothing_pack_pictures(pictures DIR ${dir} TOOL ${smoothing_pack_picture} DEPENDS host
                          BMPS ${arg_PICTURES})
  list(APPEND pairs ${pictures})
  smoothing_add_stored_rcdata(${target} stored_${arg_CLASS} ${pairs})
endfunction()

function(smoothing_add_stored_file target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ITEM;FILE" "")
  if(NOT arg_ITEM OR NOT arg_FILE OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "smoothing_add_stored_file(<target> ITEM <name> FILE <file>)")
  endif()
  cmake_path(ABSOLUTE_PATH arg_FILE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  smoothing_add_stored_rcdata(${target} stored_${arg_ITEM} ${arg_ITEM} ${arg_FILE})
endfunction()
