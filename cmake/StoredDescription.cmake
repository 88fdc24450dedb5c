include(${CMAKE_CURRENT_LIST_DIR}/PackPictures.cmake)

# rcc's first format keeps no file times: later ones store each file's time, or SOURCE_DATE_EPOCH
# as it was when rcc last ran, so that one commit's program would differ by the day it was built.
set(smoothing_rcc_options --no-compress --format-version 1)

# smoothing_add_stored_items(<name>)
#
# An object library for one program's packed items, filled by the two functions below and linked
# by that program. Only it compiles with Qt Core, which the packing's generated code needs: the
# program's own sources see no Qt.
function(smoothing_add_stored_items name)
  add_library(${name} OBJECT)
  target_link_libraries(${name} PRIVATE Qt6::Core)
endfunction()

# smoothing_add_stored_description(<target> CLASS <FormClass> DESCRIPTION <text> PICTURES <bmp>...)
#
# Packs a form's stored description into <target>: the text as item <FormClass>, each BMP in the
# picture's stored form as item <file name with .bmp replaced by .picture>. Items are read back with
# LoadStoredItem(name). Items are stored uncompressed, so that they are read where they lie.
function(smoothing_add_stored_description target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CLASS;DESCRIPTION" "PICTURES")
  if(NOT arg_CLASS OR NOT arg_DESCRIPTION OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR
      "smoothing_add_stored_description(<target> CLASS <FormClass> DESCRIPTION <text> PICTURES <bmp>...)")
  endif()

  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/stored_items/${target})
  cmake_path(ABSOLUTE_PATH arg_DESCRIPTION BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_source_files_properties(${arg_DESCRIPTION} PROPERTIES QT_RESOURCE_ALIAS ${arg_CLASS})
  set(items ${arg_DESCRIPTION})

  smoothing_pack_pictures(pictures DIR ${out_dir} TOOL pack_picture DEPENDS pack_picture
                          BMPS ${arg_PICTURES})
  while(pictures)
    list(POP_FRONT pictures item_name picture)
    set_source_files_properties(${picture} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS ${item_name})
    list(APPEND items ${picture})
  endwhile()

  qt_add_resources(${target} "stored_${arg_CLASS}" PREFIX /stored FILES ${items}
                   OPTIONS ${smoothing_rcc_options})
endfunction()

# smoothing_add_stored_file(<target> ITEM <name> FILE <file>): packs a file as it is, such as the
# program's icon, as item <name>.
function(smoothing_add_stored_file target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ITEM;FILE" "")
  if(NOT arg_ITEM OR NOT arg_FILE OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "smoothing_add_stored_file(<target> ITEM <name> FILE <file>)")
  endif()
  cmake_path(ABSOLUTE_PATH arg_FILE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_source_files_properties(${arg_FILE} PROPERTIES QT_RESOURCE_ALIAS ${arg_ITEM})
  qt_add_resources(${target} "stored_${arg_ITEM}" PREFIX /stored FILES ${arg_FILE}
                   OPTIONS ${smoothing_rcc_options})
endfunction()

# smoothing_add_stored_icon(<target> ITEM <name> FILE <png> SIZES <side>...): packs a square PNG as
# the window icon's ready pixels at each side, made by pack_icon at build time, as item <name>.
function(smoothing_add_stored_icon target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ITEM;FILE" "SIZES")
  if(NOT arg_ITEM OR NOT arg_FILE OR NOT arg_SIZES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "smoothing_add_stored_icon(<target> ITEM <name> FILE <png> SIZES <side>...)")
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
  set_source_files_properties(${icon} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS ${arg_ITEM})
  # Named after the target too: each packs its own file, and two in one folder would otherwise
  # share one resource file naming only one of them.
  qt_add_resources(${target} "stored_${target}_${arg_ITEM}" PREFIX /stored FILES ${icon}
                   OPTIONS ${smoothing_rcc_options})
endfunction()
