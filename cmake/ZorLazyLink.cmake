# Shared libraries loaded when one of their functions is first called, not
# when the program starts: the linking target gets generated stubs instead
# of the library (cmake/lazylink/zorlazylibrary.h). x86-64 only.
#
# zor_link_on_first_use(<target> <headers target> <library file>...)
#   Stubs for the libraries' C functions, compiled into <target>.
#   <headers target> gives the include folders and compile flags (a
#   pkg-config imported target). Their data cannot be reached this way.
#
# zor_lazy_link_library(<name> [CXX] HEADERS <headers target> LIBRARIES <library file>...)
#   A static library <name> that holds the stubs, linked in place of the
#   libraries by everything that uses them (one copy per binary). With CXX
#   the stubs also cover C++ functions; see make_lazy_stubs.py for what such
#   a library must not be reached through.
set(ZOR_LAZY_LINK_DIR ${CMAKE_CURRENT_LIST_DIR}/lazylink)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The loader the stubs call, hidden in every binary that links it, so each
# loads its libraries on its own.
add_library(ZorLazyLoader STATIC ${ZOR_LAZY_LINK_DIR}/zorlazylibrary.h ${ZOR_LAZY_LINK_DIR}/zorlazylibrary.cpp)
set_target_properties(ZorLazyLoader PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden)
target_include_directories(ZorLazyLoader PUBLIC ${ZOR_LAZY_LINK_DIR})
target_link_libraries(ZorLazyLoader PRIVATE ${CMAKE_DL_LIBS})

function(_zor_lazy_stubs target cxx)
  set(script ${ZOR_LAZY_LINK_DIR}/make_lazy_stubs.py)
  set(flags)
  if(cxx)
    set(flags --cxx)
  endif()
  foreach(library ${ARGN})
    get_filename_component(name ${library} NAME)
    string(REGEX REPLACE "^lib([^.]+).*" "\\1" key ${name})
    string(MAKE_C_IDENTIFIER ${key} key)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/lazylink/${key}_stubs.cpp)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/lazylink
      COMMAND ${Python3_EXECUTABLE} ${script} ${flags} ${key} ${library} ${output}
      DEPENDS ${script} ${library}
      COMMENT "Stubs for ${name}, loaded on first use")
    target_sources(${target} PRIVATE ${output})
    # The stubs define the library's own symbols in sections of their own:
    # shared with other sources in a unity batch, the linker drops them.
    set_source_files_properties(${output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

function(zor_link_on_first_use target headers)
  _zor_lazy_stubs(${target} OFF ${ARGN})
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${headers},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${headers},INTERFACE_COMPILE_OPTIONS>)
  target_link_libraries(${target} PRIVATE ZorLazyLoader)
endfunction()

function(zor_lazy_link_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CXX" "HEADERS" "LIBRARIES")
  add_library(${name} STATIC ${ZOR_LAZY_LINK_DIR}/zorlazylibrary.h)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON LINKER_LANGUAGE CXX)
  _zor_lazy_stubs(${name} "${arg_CXX}" ${arg_LIBRARIES})
  target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${arg_HEADERS},INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${name} PUBLIC ZorLazyLoader)
endfunction()

# OpenCV's core and image processing, with the LAPACK, BLAS and Fortran
# run-times core pulls in: the program's OpenCV users link this instead.
if(TARGET ZorOpenCV::core AND TARGET ZorOpenCV::imgproc)
  zor_lazy_link_library(ZorOpenCVOnFirstUse CXX HEADERS ZorOpenCV::core
    LIBRARIES ${ZOR_OPENCV_core_LIBRARY} ${ZOR_OPENCV_imgproc_LIBRARY})
endif()

# zor_lazy_link_qt_module(<name> <module>)
#   zor_lazy_link_library for a Qt module ("Multimedia" for Qt5::Multimedia).
function(zor_lazy_link_qt_module name module)
  find_package(Qt5 5.15 REQUIRED COMPONENTS ${module})
  get_target_property(library Qt5::${module} LOCATION)
  zor_lazy_link_library(${name} CXX HEADERS Qt5::${module} LIBRARIES ${library})
  string(TOUPPER ${module} upper)
  target_compile_definitions(${name} INTERFACE QT_${upper}_LIB)
endfunction()

# Qt Multimedia with the sound server's client library: the program plays
# and records sound only in features. Its signals are connected by name
# (zorsignalrelay.h).
zor_lazy_link_qt_module(ZorQtMultimediaOnFirstUse Multimedia)

# zor_lazy_link_project_library(<name> <library target> [LIBS <interface libraries>...])
#   The same for a C++ shared library of the project: <name> links in place
#   of <library target> and carries its include folders and the interface
#   libraries given. The library is opened by its full path next to the
#   binary that links the stubs when it is there (bin/ of the build tree,
#   lib/zorbel beside an installed program's bin/), else through that binary's own
#   run path (a test program in tests/).
function(zor_lazy_link_project_library name library)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LIBS")
  set(script ${ZOR_LAZY_LINK_DIR}/make_lazy_stubs.py)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/lazylink/${library}_stubs.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/lazylink
    COMMAND ${Python3_EXECUTABLE} ${script} --cxx --beside ${library} $<TARGET_FILE:${library}> ${output}
    DEPENDS ${script} ${library}
    COMMENT "Stubs for ${library}, loaded on first use")
  add_library(${name} STATIC ${output})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON LINKER_LANGUAGE CXX)
  target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
  target_link_libraries(${name} PUBLIC ZorLazyLoader ${arg_LIBS})
  # The library is still built with whatever links the stubs.
  add_dependencies(${name} ${library})
endfunction()

# zor_lazy_link_modules(<name> [CXX] MODULES <pkg-config modules>... LIBRARIES <library names>...
#                       [USES <stub libraries>...])
#   zor_lazy_link_library for libraries found through pkg-config: stubs for
#   the named libraries ("webp" for libwebp.so) among the modules' link
#   libraries. The rest of what the modules link is linked as it is, but for
#   the libraries whose stubs the USES targets (made by this function) hold,
#   which come with them. A library's stubs live in one target only, so a
#   binary never holds two copies.
function(zor_lazy_link_modules name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CXX" "" "MODULES;LIBRARIES;USES")
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(${name}_PKG REQUIRED IMPORTED_TARGET ${arg_MODULES})
  set(elsewhere)
  foreach(used ${arg_USES})
    get_target_property(names ${used} ZOR_LAZY_LIBRARIES)
    list(APPEND elsewhere ${names})
  endforeach()
  set(stubbed)
  set(others)
  foreach(file ${${name}_PKG_LINK_LIBRARIES})
    get_filename_component(file_name ${file} NAME)
    set(kind other)
    foreach(library ${arg_LIBRARIES})
      if(file_name MATCHES "^lib${library}\\.so")
        set(kind stub)
      endif()
    endforeach()
    foreach(library ${elsewhere})
      if(file_name MATCHES "^lib${library}\\.so")
        set(kind elsewhere)
      endif()
    endforeach()
    if(kind STREQUAL "stub")
      list(APPEND stubbed ${file})
    elseif(kind STREQUAL "other")
      list(APPEND others ${file})
    endif()
  endforeach()
  list(LENGTH arg_LIBRARIES wanted)
  list(LENGTH stubbed got)
  if(NOT wanted EQUAL got)
    message(FATAL_ERROR "${name}: found ${stubbed} for ${arg_LIBRARIES}")
  endif()
  set(cxx)
  if(arg_CXX)
    set(cxx CXX)
  endif()
  zor_lazy_link_library(${name} ${cxx} HEADERS PkgConfig::${name}_PKG LIBRARIES ${stubbed})
  set_target_properties(${name} PROPERTIES ZOR_LAZY_LIBRARIES "${arg_LIBRARIES}")
  target_link_libraries(${name} INTERFACE ${others} ${arg_USES})
endfunction()

# Libraries that only a feature in use calls: WebP pictures (moving pins,
# WebP output and encoding), AT-SPI (the element under the pointer, the
# accessibility checks) with GObject, GIO (the default program for a file
# type), the secret store (the account's keys, a proxy's password; read
# after the icon is up), xlsx packages, JPEG writing of long shots, printing,
# bar code reading, QR code drawing, Lottie cursor effects and the OCR's
# polygon offsetting. Each is mapped at its first call.
zor_lazy_link_modules(ZorWebPOnFirstUse MODULES libwebp libwebpmux libwebpdemux LIBRARIES webp webpmux webpdemux)
zor_lazy_link_modules(ZorGObjectOnFirstUse MODULES gobject-2.0 LIBRARIES gobject-2.0)
zor_lazy_link_modules(ZorAtspiOnFirstUse MODULES atspi-2 LIBRARIES atspi USES ZorGObjectOnFirstUse)
zor_lazy_link_modules(ZorGioOnFirstUse MODULES gio-2.0 LIBRARIES gio-2.0 USES ZorGObjectOnFirstUse)
zor_lazy_link_modules(ZorSecretOnFirstUse MODULES libsecret-1 LIBRARIES secret-1 USES ZorGioOnFirstUse ZorGObjectOnFirstUse)
zor_lazy_link_modules(ZorZipOnFirstUse MODULES libzip LIBRARIES zip)
zor_lazy_link_modules(ZorJpegOnFirstUse MODULES libjpeg LIBRARIES jpeg)
zor_lazy_link_modules(ZorZXingOnFirstUse CXX MODULES zxing LIBRARIES ZXing)
zor_lazy_link_modules(ZorQrCodeGenOnFirstUse CXX MODULES qrcodegencpp LIBRARIES qrcodegencpp)
zor_lazy_link_modules(ZorRlottieOnFirstUse CXX MODULES rlottie LIBRARIES rlottie)
zor_lazy_link_modules(ZorPolyClippingOnFirstUse CXX MODULES polyclipping LIBRARIES polyclipping)

# OpenSSL's ciphers and random bytes: the sealed account storage and the
# device-bound encryption, both first used after the icon is up. Mapped at
# start, the library's own symbol lookups were a third of the loader's work.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
zor_lazy_link_library(ZorCryptoOnFirstUse HEADERS OpenSSL::Crypto LIBRARIES ${OPENSSL_CRYPTO_LIBRARY})

# Qt's printing classes (a printer, a print dialog run to its end) and its
# DOM (xlsx packages), reached only through their functions.
zor_lazy_link_qt_module(ZorQtPrintSupportOnFirstUse PrintSupport)
zor_lazy_link_qt_module(ZorQtXmlOnFirstUse Xml)
