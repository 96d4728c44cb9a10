# The build's rules over every target, whoever made it:
#  - a target links only targets (imported ones included) and the system
#    libraries named through zk_link_system_libraries; any other name (a
#    misspelt target above all) stops configuration when it ends;
#  - the targets, their sources, folders and what each may include are
#    written to ${CMAKE_BINARY_DIR}/zk_build_rules.txt, which
#    check_includes.cmake holds every #include of the tree against.
# Included once per build tree, by ZkLibrary.cmake.
include_guard(GLOBAL)

set(ZK_BUILD_RULES_MANIFEST ${CMAKE_BINARY_DIR}/zk_build_rules.txt)
set(ZK_BUILD_RULES_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

# zk_tree_includes(<target>): the target's files include by their place in
# the tree ("lib/stream.h"); a library passes that on to what links it.
function(zk_tree_includes target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  else()
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# zk_link_system_libraries(<target> <PUBLIC|PRIVATE|INTERFACE> <library>...):
# links libraries the system gives only as names or paths, and records them
# as the only such items the link rule lets through.
function(zk_link_system_libraries target scope)
  if(ARGN)
    set_property(GLOBAL APPEND PROPERTY ZK_SYSTEM_LIBRARIES ${ARGN})
    target_link_libraries(${target} ${scope} ${ARGN})
  endif()
endfunction()

# zk_header_library(<target> ROOT <folder> HEADERS <header>...): headers
# made at build time under <folder>, included by their place below it; a
# file may include them when its target links <target>.
function(zk_header_library target)
  cmake_parse_arguments(ARG "" "ROOT" "HEADERS" ${ARGN})
  add_library(${target} INTERFACE ${ARG_HEADERS})
  target_include_directories(${target} INTERFACE ${ARG_ROOT})
  set_property(GLOBAL APPEND PROPERTY ZK_INCLUDE_ROOTS ${ARG_ROOT})
endfunction()

# zk_system_code(<folder>...): the system's own code. Its files include no
# POSIX, curses or SDL header: everything of the host goes through host/.
function(zk_system_code)
  foreach(dir ${ARGN})
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY ZK_SYSTEM_CODE_DIRS ${dir})
  endforeach()
endfunction()

# zk_test_tree(<tests> <support>): the files below <tests> may include the
# headers of the shared test support in <support>, whatever they link.
function(zk_test_tree tests support)
  get_filename_component(tests ${tests} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(support ${support} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ZK_TEST_TREES "${tests}>${support}")
endfunction()

# zk_allow_includes(<target> HEADERS <header>... BECAUSE <why>): the one
# way past the include rule, for headers <target> includes without linking
# their target (each given by its place in the tree). The check fails on an
# exception no longer used, so the list only shrinks.
function(zk_allow_includes target)
  cmake_parse_arguments(ARG "" "BECAUSE" "HEADERS" ${ARGN})
  if(NOT ARG_BECAUSE OR NOT ARG_HEADERS)
    message(FATAL_ERROR "zk_allow_includes(${target}): give HEADERS and BECAUSE")
  endif()
  foreach(header ${ARG_HEADERS})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${header})
      message(FATAL_ERROR "zk_allow_includes(${target}): there is no header ${header}")
    endif()
    set_property(GLOBAL APPEND PROPERTY ZK_INCLUDE_EXCEPTIONS "${target}>${CMAKE_SOURCE_DIR}/${header}")
  endforeach()
endfunction()

# The targets of <dir> and every folder below it.
function(_zk_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _zk_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The imported targets a target of <dir> sees: those made in <dir> and in
# the folders above it (find_package's are local to their folder).
function(_zk_imported_in_scope dir out)
  set(imported)
  while(dir)
    get_property(here DIRECTORY ${dir} PROPERTY IMPORTED_TARGETS)
    list(APPEND imported ${here})
    get_property(dir DIRECTORY ${dir} PROPERTY PARENT_DIRECTORY)
  endwhile()
  set(${out} ${imported} PARENT_SCOPE)
endfunction()

# A link item as the target it names: "$<LINK_ONLY:x>" (a static library's
# private link) is x; an alias is what it stands for. <item>-NOTFOUND when
# it names no target.
function(_zk_link_target item out)
  if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
    set(item ${CMAKE_MATCH_1})
  endif()
  if(TARGET ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    set(${out} ${item} PARENT_SCOPE)
  else()
    set(${out} ${item}-NOTFOUND PARENT_SCOPE)
  endif()
endfunction()

# The link items of a target as written; CMake's markers of links made
# from another folder ("::@...") dropped.
function(_zk_link_items target property out)
  get_target_property(items ${target} ${property})
  if(NOT items)
    set(items)
  endif()
  list(FILTER items EXCLUDE REGEX "^::@")
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# <target> and every target it passes on through PUBLIC/INTERFACE links.
function(_zk_public_closure target out)
  get_property(known GLOBAL PROPERTY _ZK_PUBLIC_${target} SET)
  if(known)
    get_property(closure GLOBAL PROPERTY _ZK_PUBLIC_${target})
    set(${out} ${closure} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _ZK_PUBLIC_${target} ${target})
  set(closure ${target})
  _zk_link_items(${target} INTERFACE_LINK_LIBRARIES items)
  foreach(item ${items})
    if(item MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    _zk_link_target(${item} linked)
    if(linked)
      _zk_public_closure(${linked} more)
      list(APPEND closure ${more})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY _ZK_PUBLIC_${target} ${closure})
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

function(_zk_check_build)
  _zk_targets_below(${CMAKE_SOURCE_DIR} targets)
  get_property(system_libraries GLOBAL PROPERTY ZK_SYSTEM_LIBRARIES)
  get_property(system_code GLOBAL PROPERTY ZK_SYSTEM_CODE_DIRS)
  get_property(test_trees GLOBAL PROPERTY ZK_TEST_TREES)
  set(refused "")
  set(manifest "")
  foreach(dir ${system_code})
    string(APPEND manifest "C|${dir}\n")
  endforeach()
  foreach(tree ${test_trees})
    string(REPLACE ">" "|" tree "${tree}")
    string(APPEND manifest "U|${tree}\n")
  endforeach()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${source_dir}/CMakeLists.txt)

    # The link rule, over what the target links and what it passes on.
    set(linked_targets)
    _zk_link_items(${target} LINK_LIBRARIES direct)
    _zk_link_items(${target} INTERFACE_LINK_LIBRARIES passed)
    _zk_imported_in_scope(${source_dir} imported)
    set(items ${direct} ${passed})
    list(TRANSFORM items REPLACE "^\\$<LINK_ONLY:([^$<>]+)>$" "\\1")
    list(REMOVE_DUPLICATES items)
    foreach(item ${items})
      _zk_link_target(${item} linked)
      if(linked)
        continue()
      endif()
      list(FIND imported "${item}" seen)
      list(FIND system_libraries "${item}" system)
      if(seen EQUAL -1 AND system EQUAL -1)
        string(APPEND refused "\n  ${target} (${where}) links \"${item}\", which is no target of this build"
                              " nor a library named by zk_link_system_libraries")
      endif()
    endforeach()

    # What its files may include: its own headers and those of every
    # target it links, or that those pass on.
    set(closure ${target})
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      foreach(item ${direct})
        _zk_link_target(${item} linked)
        if(linked)
          _zk_public_closure(${linked} more)
          list(APPEND closure ${more})
        endif()
      endforeach()
    endif()
    list(REMOVE_DUPLICATES closure)
    list(JOIN closure "," closure)
    string(APPEND manifest "T|${target}|${closure}\n")

    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      set(sources)
    endif()
    set(folders)
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
      if(source MATCHES "\\.(h|hpp)$")
        string(APPEND manifest "H|${target}|${source}\n")
      elseif(source MATCHES "\\.(c|cc|cpp)$")
        string(FIND "${source}" "${CMAKE_SOURCE_DIR}/" at)
        if(at EQUAL 0)
          string(APPEND manifest "S|${target}|${source}\n")
          get_filename_component(folder ${source} DIRECTORY)
          list(APPEND folders ${folder})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    foreach(folder ${folders})
      string(APPEND manifest "D|${target}|${folder}\n")
    endforeach()
  endforeach()
  if(refused)
    message(FATAL_ERROR "links that name no target:${refused}\n"
                        "Name the target as its folder defines it; give a system library as an imported "
                        "target or under SYSTEM_LIBS.")
  endif()
  get_property(exceptions GLOBAL PROPERTY ZK_INCLUDE_EXCEPTIONS)
  foreach(exception ${exceptions})
    string(REPLACE ">" ";" exception "${exception}")
    list(GET exception 0 target)
    list(GET exception 1 header)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "zk_allow_includes: there is no target ${target} (did it move?)")
    endif()
    string(APPEND manifest "X|${target}|${header}\n")
  endforeach()
  get_property(roots GLOBAL PROPERTY ZK_INCLUDE_ROOTS)
  foreach(root ${CMAKE_SOURCE_DIR} ${roots})
    string(APPEND manifest "R|${root}\n")
  endforeach()
  file(WRITE ${ZK_BUILD_RULES_MANIFEST}.tmp "${manifest}")
  file(COPY_FILE ${ZK_BUILD_RULES_MANIFEST}.tmp ${ZK_BUILD_RULES_MANIFEST} ONLY_IF_DIFFERENT)
  file(REMOVE ${ZK_BUILD_RULES_MANIFEST}.tmp)
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _zk_check_build)
