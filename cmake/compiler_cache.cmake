# Compiles through ccache when it is installed, so a fresh clone or a new build tree on
# the same machine reuses what earlier builds compiled. Paths are hashed relative to the
# source tree, so clones in other folders share the cache; the precompiled headers need
# the pch_defines and time_macros sloppiness to be cached at all.
option(TAVIK_COMPILER_CACHE "Compile through ccache when it is installed" ON)
if(NOT TAVIK_COMPILER_CACHE OR CMAKE_CXX_COMPILER_LAUNCHER)
  return()
endif()
find_program(TAVIK_CCACHE ccache)
if(NOT TAVIK_CCACHE)
  return()
endif()
set(tavik_ccache_launcher
  ${CMAKE_COMMAND} -E env
  CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
  CCACHE_NOHASHDIR=1
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  ${TAVIK_CCACHE})
set(CMAKE_C_COMPILER_LAUNCHER ${tavik_ccache_launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${tavik_ccache_launcher})
message(STATUS "Compiling through ${TAVIK_CCACHE}")
