# Use ccache when it is installed. The base directory makes cached objects
# independent of where the checkout lives, so a fresh clone in another folder
# (as CI makes) reuses the cache of earlier builds on the same machine.
find_program(HD_CCACHE ccache)
if(HD_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_hd_launcher
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime,time_macros,pch_defines
      ${HD_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_hd_launcher} CACHE STRING "" FORCE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_hd_launcher} CACHE STRING "" FORCE)
endif()
