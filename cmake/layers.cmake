# Each folder of the client is a layer: a static library whose headers only the
# layer itself and the layers that link it can see. The headers are reached
# through a per-layer include root in the build tree that holds one link to
# the folder, so an include of a layer the target does not link (an include
# that points up the layer list) is "file not found" at compile time, not a
# review comment.
#
#   morva_layer(<name> SOURCE_DIR <dir> PREFIX <include prefix> [DEPENDS <libraries>...])
#
# makes the library morva_<name> from every .cpp under <dir>; its headers are
# included as "<prefix>/<file>".
function(morva_layer name)
  cmake_parse_arguments(LAYER "" "SOURCE_DIR;PREFIX" "DEPENDS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  get_filename_component(link ${root}/${LAYER_PREFIX} ABSOLUTE)
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${LAYER_SOURCE_DIR} ${link} SYMBOLIC)

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${LAYER_SOURCE_DIR}/*.cpp)
  add_library(morva_${name} STATIC ${sources})
  target_include_directories(morva_${name} PUBLIC ${root})
  target_link_libraries(morva_${name} PUBLIC ${LAYER_DEPENDS})
endfunction()
