# Each library of the core publishes only its own folder of src/: a target sees the
# headers of the libraries it links and no others, so an include that reaches up a layer
# (a feature including lib/) or into a library the target does not link fails to compile.
# The published folders are symbolic links under build/include/<target>/, keeping the
# include spelling "folder/file.h" everywhere.
set(TAVIK_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)

# tavik_publish_headers(<target> <path>...): each path, relative to src/, is a folder or a
# single header.
function(tavik_publish_headers target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(path ${ARGN})
    if(NOT EXISTS ${TAVIK_SOURCE_ROOT}/${path})
      message(FATAL_ERROR "${target} publishes ${path}, which is not in src/")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${TAVIK_SOURCE_ROOT}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
