# zor_link_on_first_use(<target> <headers target> <library file>...)
# Links <target> to the shared libraries through generated stubs instead of
# the libraries themselves: each is loaded when one of its functions is first
# called (cmake/lazylink/zorlazylibrary.h). <headers target> gives the
# include folders and compile flags (a pkg-config imported target). The
# stubs cover every function a library exports; its data cannot be reached
# this way. x86-64 only.
set(ZOR_LAZY_LINK_DIR ${CMAKE_CURRENT_LIST_DIR}/lazylink)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(zor_link_on_first_use target headers)
  set(script ${ZOR_LAZY_LINK_DIR}/make_lazy_stubs.py)
  foreach(library ${ARGN})
    get_filename_component(name ${library} NAME)
    string(REGEX REPLACE "^lib([^.]+).*" "\\1" key ${name})
    string(MAKE_C_IDENTIFIER ${key} key)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/lazylink/${key}_stubs.cpp)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/lazylink
      COMMAND ${Python3_EXECUTABLE} ${script} ${key} ${library} ${output}
      DEPENDS ${script} ${library}
      COMMENT "Stubs for ${name}, loaded on first use")
    target_sources(${target} PRIVATE ${output})
  endforeach()
  target_sources(${target} PRIVATE ${ZOR_LAZY_LINK_DIR}/zorlazylibrary.h ${ZOR_LAZY_LINK_DIR}/zorlazylibrary.cpp)
  target_include_directories(${target} PRIVATE ${ZOR_LAZY_LINK_DIR}
    $<TARGET_PROPERTY:${headers},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${headers},INTERFACE_COMPILE_OPTIONS>)
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
