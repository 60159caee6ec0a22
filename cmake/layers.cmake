# The program's layers. Each is a static library of one folder that sees the
# headers of its own folder and of the layers below it, and nothing else: its
# include path is a view of the source tree made of links to exactly those
# headers, so an include that goes up a layer (or sideways) does not compile.
# Tests, tools, benchmarks and fuzz targets sit beside the program and see
# the whole tree.

set(VALM_VIEWS_DIR ${CMAKE_BINARY_DIR}/layer-views)

# Makes the include view of target from the folders it may see and gives it
# to target as its only include path of the project.
function(valm_give_view target)
  set(view ${VALM_VIEWS_DIR}/${target})
  file(REMOVE_RECURSE ${view})
  foreach(dir ${ARGN})
    file(MAKE_DIRECTORY ${view}/${dir})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${view}/${dir}/${name} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# valm_layer(target folder [BELOW layer...] [EXCLUDE file...]): the layer of
# folder, linking the layers below it.
function(valm_layer target folder)
  cmake_parse_arguments(LAYER "" "" "BELOW;EXCLUDE" ${ARGN})
  set(visible ${folder})
  foreach(below ${LAYER_BELOW})
    get_property(below_visible GLOBAL PROPERTY VALM_VISIBLE_${below})
    list(APPEND visible ${below_visible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY VALM_VISIBLE_${target} ${visible})
  set_property(GLOBAL APPEND PROPERTY VALM_LAYERS ${target})

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(excluded ${LAYER_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${LAYER_BELOW})
    valm_give_view(${target} ${visible})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${LAYER_BELOW})
  endif()
endfunction()

# The folders a layer sees, for a program made of it (its entry point).
function(valm_layer_view target)
  set(visible)
  foreach(layer ${ARGN})
    get_property(layer_visible GLOBAL PROPERTY VALM_VISIBLE_${layer})
    list(APPEND visible ${layer_visible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  valm_give_view(${target} ${visible})
endfunction()
