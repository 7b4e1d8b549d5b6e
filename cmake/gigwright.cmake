# Shared build helpers.

set(GW_WARNINGS -Wall -Wextra)

# gw_library(<target> DEPS <libs...>): one library from every .cpp/.h/.qrc in the calling folder
# (not its subfolders). New source files are picked up without editing the folder's CMakeLists.
function(gw_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    # A subsystem that has no code yet still gives its dependants something to link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  # The moc step learns of headers only from its own earlier runs, so a header added to the folder
  # would never reach it: when the folder's list of files changes, have the moc step run again.
  string(SHA1 list_hash "${sources}")
  if(NOT list_hash STREQUAL "${GW_SOURCE_LIST_${target}}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    set(GW_SOURCE_LIST_${target} "${list_hash}" CACHE INTERNAL "")
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${GW_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# gw_test(<name> DEPS <libs...>): one GoogleTest executable from every .cpp in the calling folder;
# each test case becomes its own CTest test, run in its own process on the offscreen platform.
function(gw_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${GW_WARNINGS})
  target_link_libraries(${name} PRIVATE gw_testsupport ${ARG_DEPS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One variable only: a list here is split into separate properties and only its first item
    # would reach the tests. The folders of executables and sources are known to the test support
    # itself (tests/support/workfolder.cpp).
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
endfunction()
