# smoothing_pack_pictures(<var> DIR <folder> TOOL <pack_picture> DEPENDS <target>... BMPS <bmp>...)
#
# Packs each BMP into its stored form in <folder> at build time with the tool, as the item named
# like the file with .bmp replaced by .picture; sets <var> to each item's name and file, in pairs.
# Shared by both builds' packing (StoredDescription.cmake, StoredDescriptionWindows.cmake).
include_guard(GLOBAL)

function(smoothing_pack_pictures var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIR;TOOL" "DEPENDS;BMPS")
  set(pairs)
  foreach(bmp IN LISTS arg_BMPS)
    cmake_path(ABSOLUTE_PATH bmp BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    cmake_path(GET bmp FILENAME file_name)
    string(REGEX REPLACE "\\.bmp$" ".picture" item_name ${file_name})
    if(item_name STREQUAL file_name)
      message(FATAL_ERROR "smoothing_add_stored_description: ${bmp} does not end in .bmp")
    endif()
    set(picture ${arg_DIR}/${item_name})
    add_custom_command(
      OUTPUT ${picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_DIR}
      COMMAND ${arg_TOOL} ${bmp} ${picture}
      DEPENDS ${arg_DEPENDS} ${bmp}
      COMMENT "Packing ${file_name} into its stored form"
      VERBATIM)
    list(APPEND pairs ${item_name} ${picture})
  endforeach()
  set(${var} ${pairs} PARENT_SCOPE)
endfunction()
