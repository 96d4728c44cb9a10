# zk_glob_library(<target> DIRS <dir>... [EXCLUDE <regex>] [LIBS <target>...]
#                 [SYSTEM_LIBS <library>...])
# A static library of every .cpp in the given folders, linking LIBS and
# SYSTEM_LIBS publicly. Every folder must exist and hold sources: a folder
# that moved or emptied stops configuration instead of losing its target.
# LIBS are targets (imported ones such as Threads::Threads included); a
# name that is none is refused when configuration ends (see ZkBuildRules).
# SYSTEM_LIBS are what the system gives only as plain names or paths
# (curses' CURSES_LIBRARIES), and the one way such an item may be linked.
include(${CMAKE_CURRENT_LIST_DIR}/ZkBuildRules.cmake)

function(zk_glob_library target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;LIBS;SYSTEM_LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zk_glob_library(${target}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_DIRS)
    message(FATAL_ERROR "zk_glob_library(${target}): no DIRS given")
  endif()
  set(sources)
  foreach(dir ${ARG_DIRS})
    if(NOT IS_DIRECTORY ${dir})
      message(FATAL_ERROR "zk_glob_library(${target}): the folder ${dir} does not exist")
    endif()
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(ARG_EXCLUDE)
      list(FILTER found EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT found)
      message(FATAL_ERROR "zk_glob_library(${target}): the folder ${dir} holds no sources")
    endif()
    list(APPEND sources ${found})
  endforeach()
  add_library(${target} STATIC ${sources})
  zk_tree_includes(${target})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  zk_link_system_libraries(${target} PUBLIC ${ARG_SYSTEM_LIBS})
endfunction()
