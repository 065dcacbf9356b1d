# Each library exposes only its own headers. The headers a target lists are linked into an
# include folder of that target's own (build/include/<target>/<folder>/<header>), and only
# that folder goes on the target's public include path. Code keeps including headers by
# their folder ("plc/Link.h"), yet a lower layer that does not link a higher one cannot
# reach its headers: softplc/ cannot include "plc/...", resources/ cannot include
# "monitor/...".
get_filename_component(TORAVEL_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

function(toravel_expose_headers target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${TORAVEL_SOURCE_ROOT} ${source_dir})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  # Headers removed from the list since the last configure must not linger.
  file(REMOVE_RECURSE ${root})
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$" OR IS_ABSOLUTE ${source})
      continue()
    endif()
    get_filename_component(sub ${source} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${folder}/${sub})
    file(CREATE_LINK ${source_dir}/${source} ${root}/${folder}/${source} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
