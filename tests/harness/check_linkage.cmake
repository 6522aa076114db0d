# Checks how the built libraries link:
#  - the bottom library (BOTTOM) needs no X11 or AT-SPI library;
#  - the XTest connection of the XCB helpers is defined in their own shared
#    library (SHARED) and in none of the libraries that use it (USERS), so
#    the process has one.
#  - a library with stated dependencies (NEEDS_LIB) loads each of them
#    (NEEDS, library names without "lib" and ".so").
# cmake -DREADELF=... -DNM=... -DBOTTOM=lib -DSHARED=lib -DUSERS=lib;lib
#       [-DNEEDS_LIB=lib -DNEEDS=Name;Name] -P check_linkage.cmake

execute_process(COMMAND ${READELF} -d ${BOTTOM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${BOTTOM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[lib(xcb|X11|Xext|Xtst|atspi)[^]\n]*\\]" window_system "${dynamic}")
if(window_system)
  message(FATAL_ERROR "${BOTTOM} links the window system: ${window_system}")
endif()

set(symbol "zorInputConnection()::connection")
function(defines library result)
  execute_process(COMMAND ${NM} -C --defined-only ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${library}")
  endif()
  string(FIND "${symbols}" "${symbol}" at)
  if(at EQUAL -1)
    set(${result} FALSE PARENT_SCOPE)
  else()
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

defines(${SHARED} found)
if(NOT found)
  message(FATAL_ERROR "${SHARED} does not define ${symbol}")
endif()
foreach(user ${USERS})
  defines(${user} found)
  if(found)
    message(FATAL_ERROR "${user} has a copy of ${symbol}")
  endif()
endforeach()

if(NEEDS_LIB)
  execute_process(COMMAND ${READELF} -d ${NEEDS_LIB} OUTPUT_VARIABLE needed_dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${NEEDS_LIB}")
  endif()
  foreach(name ${NEEDS})
    string(FIND "${needed_dynamic}" "[lib${name}.so" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${NEEDS_LIB} does not load lib${name}")
    endif()
  endforeach()
endif()
