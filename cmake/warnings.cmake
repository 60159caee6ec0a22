# Warnings for every target of the project's own code. They are errors only
# where the project's test command and CI ask for it (VALM_WERROR), so that a
# user's or a packager's build never fails on a warning of another compiler
# or another optimisation level.
option(VALM_WERROR "Treat warnings as errors (the test command and CI turn it on)" OFF)

set(VALM_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(VALM_WERROR)
  list(APPEND VALM_WARNING_FLAGS -Werror)
endif()

# Gives the warning flags to every compiled target defined in dir and below,
# and the whole source tree as include path to every target that is not a
# layer (tests, tools, benchmarks, fuzz targets).
function(valm_finish_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(layers GLOBAL PROPERTY VALM_LAYERS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE" OR type STREQUAL
                                                                      "SHARED_LIBRARY")
      target_compile_options(${target} PRIVATE ${VALM_WARNING_FLAGS})
      get_target_property(view ${target} INCLUDE_DIRECTORIES)
      if(NOT target IN_LIST layers AND NOT view MATCHES "layer-views")
        target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    valm_finish_targets(${subdir})
  endforeach()
endfunction()
