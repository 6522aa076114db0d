# Helpers shared by every library, program and test of the tree.
include(GenerateExportHeader)

# Warnings and common definitions, linked by every target.
add_library(zor_build_flags INTERFACE)
target_compile_options(zor_build_flags INTERFACE -Wall -Wextra -Wnon-virtual-dtor)
if(ZORBEL_WERROR)
  target_compile_options(zor_build_flags INTERFACE -Werror)
endif()
target_compile_definitions(zor_build_flags INTERFACE
  QT_DISABLE_DEPRECATED_BEFORE=0x050F00
  QT_NO_CAST_FROM_BYTEARRAY
  ZORBEL_VERSION="${PROJECT_VERSION}")

set(ZORBEL_TEST_ARTIFACTS "${CMAKE_BINARY_DIR}/test-artifacts" CACHE PATH
    "Folder where tests write rendered images for a person to look at")

# The environment of every unit test. Unit tests run beside the display's
# own tests: with no display named they cannot grab its pointer or keys (the
# X backends of hooks open the display themselves, whatever Qt's platform).
# Extra runs of a unit test (other ratios, sanitizers) append to it.
set(ZOR_UNIT_TEST_ENV "ZORBEL_TEST_ARTIFACTS=${ZORBEL_TEST_ARTIFACTS};QT_QPA_PLATFORM=offscreen;DISPLAY=")

# One precompiled header set, compiled once by zor_pch and reused (REUSE_FROM)
# by the program's static libraries (app/CMakeLists.txt) and the shared ones
# (libs/CMakeLists.txt): the Qt and standard headers nearly all of their
# sources include. Kept small on purpose: with GCC the whole of QtWidgets made
# every source slower to compile than no set at all. The test programs have
# sets of their own with QtTest added (below). A target whose flags do not
# fit its set fails to build (-Winvalid-pch under -Werror), so a mismatch
# shows at once.
option(ZORBEL_PCH "Share precompiled headers between the program's targets" ON)
if(ZORBEL_PCH)
  # Qt's module definitions (QT_GUI_LIB, ...) vary between targets and the
  # compiler refuses a set made with one its target lacks; the set is made
  # with QtCore's alone and sees the other modules' headers by path.
  add_library(zor_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/zor_pch.cpp)
  target_link_libraries(zor_pch PRIVATE Qt5::Core zor_build_flags)
  target_include_directories(zor_pch SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt5::Gui,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt5::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(zor_pch PRIVATE
    <QDebug> <QImage> <QList> <QMap> <QObject> <QPixmap> <QPointer> <QString> <QStringList>
    <QVariant> <QVector> <QWidget> <functional> <memory> <vector>)
endif()

# zor_use_pch(<target>): the target compiles with the shared set.
function(zor_use_pch target)
  if(ZORBEL_PCH)
    target_precompile_headers(${target} REUSE_FROM zor_pch)
  endif()
endfunction()

# The test programs' sets: the shared set's headers and QtTest, whose module
# header brings the whole of QtCore and took most of a test's compile time.
# QtTest's headers differ with the Qt modules among Gui, Widgets and Network
# a test is built with (QTEST_MAIN's application, the toString overloads),
# and the compiler refuses a set made for another choice: one set per choice,
# made when a test needs it (zor_test_pch_core_gui_widgets, ...). Every test
# program of zor_add_test gets its set once the whole tree is configured,
# when everything it links is known. Tests compile with -pthread, which some
# of their libraries ask for (it defines _REENTRANT, which the standard
# headers read), and so do their sets.
function(_zor_test_pch_for target)
  set(pending ${target})
  set(seen "")
  set(definitions "")
  while(pending)
    list(POP_FRONT pending current)
    # A Qt module found in a sub-folder only is found here too, so that the
    # modules it brings are seen.
    if(NOT TARGET ${current} AND current MATCHES "^Qt5::(.+)$")
      find_package(Qt5 5.15 REQUIRED COMPONENTS ${CMAKE_MATCH_1})
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    set(links "")
    set(properties INTERFACE_LINK_LIBRARIES INTERFACE_COMPILE_DEFINITIONS)
    if(current STREQUAL target)
      list(APPEND properties LINK_LIBRARIES COMPILE_DEFINITIONS)
    endif()
    foreach(property ${properties})
      get_target_property(values ${current} ${property})
      if(NOT values)
        continue()
      elseif(property MATCHES "LINK")
        list(APPEND links ${values})
      else()
        list(APPEND definitions ${values})
      endif()
    endforeach()
    # What a library links only for its own sake ($<LINK_ONLY:...>) brings
    # no definitions.
    list(FILTER links EXCLUDE REGEX "^\\$<LINK_ONLY:")
    list(APPEND pending ${links})
  endwhile()
  set(name zor_test_pch_core)
  set(modules Core Test)
  foreach(module Gui Widgets Network)
    string(TOUPPER ${module} upper)
    if("QT_${upper}_LIB" IN_LIST definitions)
      string(TOLOWER ${module} lower)
      string(APPEND name _${lower})
      list(APPEND modules ${module})
    endif()
  endforeach()
  if(NOT TARGET ${name})
    # A static library built with the tests' flags.
    add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/zor_pch.cpp)
    foreach(module ${modules})
      target_link_libraries(${name} PRIVATE Qt5::${module})
    endforeach()
    target_link_libraries(${name} PRIVATE zor_build_flags)
    target_compile_options(${name} PRIVATE -pthread)
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
      target_compile_options(${name} PRIVATE -O0)
    endif()
    # Only headers of the modules the tests link: a test the set does not
    # fit compiles with the headers themselves.
    get_target_property(headers zor_pch PRECOMPILE_HEADERS)
    if(NOT "Gui" IN_LIST modules)
      list(REMOVE_ITEM headers <QImage> <QPixmap>)
    endif()
    if(NOT "Widgets" IN_LIST modules)
      list(REMOVE_ITEM headers <QWidget>)
    endif()
    target_precompile_headers(${name} PRIVATE <QtTest> ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${name})
endfunction()

function(_zor_test_pch_all)
  get_property(tests GLOBAL PROPERTY ZOR_TEST_PROGRAMS)
  foreach(test ${tests})
    _zor_test_pch_for(${test})
  endforeach()
endfunction()
if(ZORBEL_PCH AND ZORBEL_BUILD_TESTS)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _zor_test_pch_all)
endif()

# The program's libraries named in libs/ and app/ (zor_unity_build) compile
# as unity builds: a few of their sources at a time in one compiler run,
# which reads the Qt headers they share once instead of once per source; two
# thirds of their compile time on a cold build. A library joins once all its
# batches build and its tests pass.
# The sources of a batch share one translation unit, so two of them must not
# define the same name in an anonymous namespace or as static; a source that
# cannot share one is marked SKIP_UNITY_BUILD_INCLUSION beside its target.
# GCC takes a source included into the batch for a header and warns of a
# class that holds a type of the source's anonymous namespace, as it would
# in a header that several sources include; within one source that warning
# says nothing, and it is off for these targets.
# Tests and benchmarks stay one program per source file.
option(ZORBEL_UNITY_BUILD "Compile the program's libraries a few sources at a time" ON)
set(ZOR_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch of the program's libraries")

# zor_unity_build(<target>...)
function(zor_unity_build)
  if(NOT ZORBEL_UNITY_BUILD)
    return()
  endif()
  foreach(target ${ARGN})
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZOR_UNITY_BATCH_SIZE})
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()

# zor_folder_sources(<var> [<role folder> ...])
# The sources of a program folder that keeps its files in role folders
# (items/, window/, ...) without build files of their own: <var> gets the
# headers and sources of the folder itself and of each role folder, and
# <var>_DIRS those folders, so that the target's headers stay reachable by
# name from wherever they sit.
function(zor_folder_sources var)
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(role IN LISTS ARGN)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${role})
  endforeach()
  set(sources)
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
  set(${var}_DIRS ${dirs} PARENT_SCOPE)
endfunction()

# zor_install_run_path(<target> [<run path element>...])
# The one run path of an installed target, the same in the build tree and the
# installed tree: each element must find the target's libraries in both. The
# loader reads an empty element as the working folder, and CMake pads a build
# run path with ":" to rewrite it in place at install; built with its install
# run path, a target is installed as it was built and carries no padding.
function(zor_install_run_path target)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${ARGN}")
endfunction()

# zor_resolve_at_link(<target>)
# A shared library or module links only when every symbol it uses is found
# in what it links: a symbol another library exports only in builds that
# carry tests (<NAME>_TESTS_EXPORT) fails the link of a build without them,
# not the program's first dlopen of it.
function(zor_resolve_at_link target)
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# zor_add_library(<Name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Makes the shared library lib<Name>.so from the current folder: public headers
# in include/, an export header <name>_export.h with <NAME>_EXPORT, hidden
# symbols by default, and <NAME>_TESTS_EXPORT for what only tests may reach.
function(zor_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  string(TOLOWER ${name} lower)
  string(TOUPPER ${name} upper)
  # <NAME>_TESTS_EXPORT exports internals only in builds that carry tests.
  set(tests_export "#ifdef ${upper}_WITH_TESTS_EXPORT\n#  define ${upper}_TESTS_EXPORT ${upper}_EXPORT\n#else\n#  define ${upper}_TESTS_EXPORT\n#endif\n")
  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/${lower}_export.h
    CUSTOM_CONTENT_FROM_VARIABLE tests_export)
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE zor_build_flags ${ARG_PRIVATE_LIBS})
  # Calls and vtables inside the library bind to its own functions when it
  # is linked, as in Qt's own libraries: nothing interposes them, and each
  # such symbol looked up at start walked every library loaded before it.
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
  zor_resolve_at_link(${name})
  if(ZORBEL_BUILD_TESTS)
    target_compile_definitions(${name} PUBLIC ${upper}_WITH_TESTS_EXPORT)
  endif()
  # Beside the other Zor libraries in bin/ and in lib/zorbel alike: private
  # to the program, which finds them by its run path, so installed off the
  # system's search path, without the development link (lib<Name>.so).
  zor_install_run_path(${name} "$ORIGIN")
  install(TARGETS ${name} LIBRARY DESTINATION lib/zorbel NAMELINK_SKIP)
endfunction()

# The start of a command that runs in an X session of its own
# (scripts/test-session.sh: Xvfb, the window manager, a session bus, a sound
# server), also when ctest itself runs inside one: ZORBEL_TEST_WM and
# ZORBEL_TEST_XSERVER carry over, the outer display and session do not.
set(ZOR_X11_SESSION_ENV env -u ZORBEL_IN_TEST_SESSION -u DISPLAY -u ZORBEL_TEST_WM_PID)
set(ZOR_X11_SESSION ${ZOR_X11_SESSION_ENV} ${PROJECT_SOURCE_DIR}/scripts/test-session.sh)

# zor_add_test(<name> SOURCES ... [LIBS ...] [LABEL unit|x11] [NO_WINDOW_MANAGER] [TIMEOUT s] [COST s])
# A QtTest program run by CTest. "unit" tests paint on the offscreen platform;
# "x11" tests need an X session: each run of the program, its other CTest
# entries (add_test(... COMMAND <name> ...)) too, gets a session of its own,
# so x11 tests run side by side like the unit tests. NO_WINDOW_MANAGER: an
# x11 test of the display, input, sound or the session bus alone, whose checks
# need no window manager, runs in a session without one (a quarter of a
# second less to start).
# COST: about the seconds a long test runs on two busy cores. CTest starts
# tests in falling cost until it has the times of a run before (in Testing/),
# so the longest do not begin last and keep the others waiting at the end.
function(zor_add_test name)
  if(NOT ZORBEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_WINDOW_MANAGER" "LABEL;TIMEOUT;COST" "SOURCES;LIBS;ARGS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # The program's own QSemaphore::release, as in Zorbel (zorsemaphorerelease.h).
  target_link_libraries(${name} PRIVATE Qt5::Test zor_build_flags ZorSemaphoreRelease ${ARG_LIBS})
  if(TARGET ZorTestCrashStacks)
    target_link_libraries(${name} PRIVATE ZorTestCrashStacks)
  endif()
  # Tests kept in sub-folders of a tests folder include its shared fixtures
  # by name; every test waits on the test time scale (zortesttime.h).
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/support)
  # Test programs are mostly QTest macros around calls into optimised
  # libraries: unoptimised they compile a quarter faster than at -O1, and the
  # suite runs about as long. Their header sets are made the same way (-O0 leaves
  # __OPTIMIZE__ undefined, and a set must agree on it).
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(ZORBEL_PCH)
    target_compile_options(${name} PRIVATE -pthread)
    set_property(GLOBAL APPEND PROPERTY ZOR_TEST_PROGRAMS ${name})
    # A test's classes sit in its source, which includes their .moc, so the
    # sources that AUTOMOC gathers are nearly always none: loading the set for
    # that empty file took half a second.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ZORBEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
  if(ARG_LABEL STREQUAL "unit")
    set(env "${ZOR_UNIT_TEST_ENV}")
  else()
    set(env "ZORBEL_TEST_ARTIFACTS=${ZORBEL_TEST_ARTIFACTS};QT_QPA_PLATFORM=xcb")
    # CMake puts the emulator before every add_test command that names the
    # program's target, which is what a session of its own per run needs.
    set(session ${ZOR_X11_SESSION})
    if(ARG_NO_WINDOW_MANAGER)
      set(session ${ZOR_X11_SESSION_ENV} ZORBEL_TEST_WM=none ${PROJECT_SOURCE_DIR}/scripts/test-session.sh)
    endif()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${session}")
  endif()
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS ${ARG_LABEL}
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "${env}")
endfunction()

# zor_add_unit_test_at_pixel_ratios(<test> [TIMEOUT <seconds>] ARGS <test function>...)
# The unit test's functions once more on screens of device pixel ratio 1.5
# and 2 (Qt's scaling of the offscreen screen), as <test>_dpr15 and
# <test>_dpr2. Rows for another ratio skip themselves.
function(zor_add_unit_test_at_pixel_ratios test)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ARGS" ${ARGN})
  if(NOT TARGET ${test})
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  foreach(ratio 1.5 2)
    string(REPLACE "." "" suffix "${ratio}")
    add_test(NAME ${test}_dpr${suffix} COMMAND ${test} ${ARG_ARGS})
    set_tests_properties(${test}_dpr${suffix} PROPERTIES LABELS unit TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "${ZOR_UNIT_TEST_ENV};QT_SCALE_FACTOR=${ratio}")
  endforeach()
endfunction()

# zor_add_test_without_modes(<test> <test function>...)
# The test's functions once more, as <test>_without_modes, with the syscall
# shim (tests/support/zorsyscallshim.c) preloaded: their rows make chmod fail
# around the road under test as on file systems that keep no modes
# (tests/support/zorchmodrefusal.h).
function(zor_add_test_without_modes test)
  if(NOT TEST ${test} OR NOT TARGET ZorSyscallShim)
    return()
  endif()
  add_dependencies(${test} ZorSyscallShim)
  get_test_property(${test} ENVIRONMENT environment)
  get_test_property(${test} LABELS labels)
  get_test_property(${test} TIMEOUT timeout)
  add_test(NAME ${test}_without_modes COMMAND ${test} ${ARGN})
  set_tests_properties(${test}_without_modes PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
    ENVIRONMENT "${environment};LD_PRELOAD=$<TARGET_FILE:ZorSyscallShim>")
  # The same program keeps its files in the same test folders: the two runs
  # take turns.
  set_property(TEST ${test} ${test}_without_modes APPEND PROPERTY RESOURCE_LOCK ${test}_files)
endfunction()

# zor_hide_libraries(<test> <folder name> <library file name>...)
# The test runs as if the libraries loaded on first use could not be loaded:
# an empty file under each name, in tests/<folder name>, first on its
# library path.
function(zor_hide_libraries test folder)
  if(NOT TEST ${test})
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/tests/${folder})
  file(MAKE_DIRECTORY ${dir})
  foreach(name ${ARGN})
    file(TOUCH ${dir}/${name})
  endforeach()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "LD_LIBRARY_PATH=${dir}")
endfunction()

# zor_add_memcheck(<test>)
# The unit test <test> once more under valgrind's memcheck, as
# <test>_memcheck: a read of freed or unset memory fails it even where the
# plain run survives by chance. Skipped where valgrind is not installed.
function(zor_add_memcheck test)
  find_program(ZOR_VALGRIND valgrind)
  if(NOT ZOR_VALGRIND)
    return()
  endif()
  add_test(NAME ${test}_memcheck COMMAND ${ZOR_VALGRIND} -q --error-exitcode=9 $<TARGET_FILE:${test}>)
  set_tests_properties(${test}_memcheck PROPERTIES
    LABELS unit TIMEOUT 300 ENVIRONMENT "${ZOR_UNIT_TEST_ENV}")
endfunction()

# zor_add_benchmark(<name> SOURCES ... [LIBS ...])
# A Google Benchmark program; built, never run by CTest.
function(zor_add_benchmark name)
  if(NOT ZORBEL_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  # Benchmarks share fixtures with the tests, which wait on the test time scale.
  target_link_libraries(${name} PRIVATE benchmark::benchmark Qt5::Test zor_build_flags ZorSemaphoreRelease ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  # Optimised like the libraries they measure, so the libraries' set fits;
  # their classes sit in their sources too (see zor_add_test).
  zor_use_pch(${name})
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
  # The models are looked up beside the running program, as the program
  # does: the benchmarks' folder links to the program's, so they read with
  # the models the program reads with (the paragraph model among them).
  # Made once when configuring: a link step per benchmark raced with the
  # others linking beside it ("File exists").
  if(DEFINED ZOR_OCR_MODEL_DIR AND NOT IS_SYMLINK ${CMAKE_BINARY_DIR}/benchmarks/model)
    file(RELATIVE_PATH models ${CMAKE_BINARY_DIR}/benchmarks ${ZOR_OCR_MODEL_DIR})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
    file(CREATE_LINK ${models} ${CMAKE_BINARY_DIR}/benchmarks/model SYMBOLIC)
  endif()
endfunction()

# Stops the configuration when target links (directly or through the
# targets it links) one of the forbidden targets.
function(zor_forbid_link target)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST ARGN)
        message(FATAL_ERROR "${target} must not link ${link} (reached through ${current})")
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
endfunction()

# zor_add_test_under_wm(<x11 test> WM <openbox|xfwm4|marco|xfce> [ENTRY <name>]
#   [FOCUS_STEALING prevent] [ARGS test functions...])
# A further CTest entry of a stacking or focus test, <name>_<wm> unless
# ENTRY names it (with _<focus stealing> after it when given): it runs in a
# test session of its own with that window manager (scripts/test-session.sh,
# ZORBEL_TEST_WM; xfwm4's focus-stealing prevention on with FOCUS_STEALING
# prevent), wherever ctest runs.
function(zor_add_test_under_wm name)
  if(NOT TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(ARG "" "WM;ENTRY;FOCUS_STEALING" "ARGS" ${ARGN})
  set(entry ${name}_${ARG_WM})
  if(ARG_ENTRY)
    set(entry ${ARG_ENTRY})
  endif()
  if(ARG_FOCUS_STEALING)
    set(entry ${entry}_${ARG_FOCUS_STEALING})
  endif()
  add_test(NAME ${entry} COMMAND ${ZOR_X11_SESSION_ENV} ZORBEL_TEST_WM=${ARG_WM}
    ZORBEL_TEST_FOCUS_STEALING=${ARG_FOCUS_STEALING}
    ${PROJECT_SOURCE_DIR}/scripts/test-session.sh $<TARGET_FILE:${name}> ${ARG_ARGS})
  set(artifacts ${ZORBEL_TEST_ARTIFACTS})
  if(NOT ARG_WM STREQUAL "openbox")
    set(artifacts ${artifacts}/${ARG_WM})
  endif()
  get_test_property(${name} TIMEOUT timeout)
  set_tests_properties(${entry} PROPERTIES LABELS x11 TIMEOUT ${timeout}
    ENVIRONMENT "ZORBEL_TEST_ARTIFACTS=${artifacts};QT_QPA_PLATFORM=xcb")
  # As long under another window manager as under openbox: it starts as early.
  get_test_property(${name} COST cost)
  if(cost)
    set_tests_properties(${entry} PROPERTIES COST ${cost})
  endif()
endfunction()

# zor_add_test_under_xfwm4(<x11 test> [FOCUS_STEALING prevent] [ARGS test functions...])
# The entry <name>_xfwm4 (<name>_xfwm4_prevent with xfwm4's focus-stealing
# prevention on) under xfwm4 and its compositor, as zor_add_test_under_wm.
function(zor_add_test_under_xfwm4 name)
  zor_add_test_under_wm(${name} WM xfwm4 ${ARGN})
endfunction()
