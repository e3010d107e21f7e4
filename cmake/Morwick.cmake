# One static library per source folder: every .cpp below the folder except
# main.cpp (which belongs to the folder's program) and tests.
function(morwick_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  # A library's users see its own headers and those of the libraries it
  # links, each at its path in the source tree, and nothing above: an include
  # of a layer that is not linked fails to compile. The tree holds links to
  # the headers, so diagnostics and edits reach the sources.
  set(inc ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${inc})
  foreach(src IN LISTS srcs)
    if(src MATCHES "\\.h$")
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
      get_filename_component(dir ${inc}/${rel} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${src} ${inc}/${rel} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${name} PUBLIC ${inc})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  morwick_precompile(${name})
endfunction()

# The Qt and standard headers most of our sources include, parsed once for
# the whole build instead of once per source: they are most of a unit's
# compile time. Every library, program, benchmark and fuzz target reuses the
# one header; that holds as long as all compile with the same flags apart
# from defines the Qt headers do not read (QT_SQL_LIB and the like), hence
# -pthread everywhere (top CMakeLists.txt). Only system headers: a library
# still sees no header of ours it does not link, and the SQL headers come
# in without the SQL include folder, so a source of a library without it
# still fails to include them.
# Clang only: through a precompiled header GCC 12 reports warnings inside
# the standard library that it leaves out without one (a false
# -Warray-bounds in std::string), and the build fails on them.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  option(MORWICK_PCH "Precompiled Qt and standard headers" ON)
else()
  option(MORWICK_PCH "Precompiled Qt and standard headers" OFF)
endif()
if(MORWICK_PCH)
  add_library(morwick_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(morwick_pch PRIVATE Qt6::Widgets)
  target_include_directories(morwick_pch SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(morwick_pch PRIVATE
    <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstring> <exception> <functional> <map>
    <memory> <mutex> <optional> <set> <string> <string_view> <utility> <vector>
    <QApplication> <QByteArray> <QComboBox> <QCoreApplication> <QDialog> <QDir> <QFile>
    <QFileInfo> <QHBoxLayout> <QImage> <QLabel> <QLineEdit> <QList> <QObject> <QPainter>
    <QPointer> <QPushButton> <QSqlDatabase> <QSqlRecord> <QString> <QStringList> <QTimer>
    <QToolButton> <QVBoxLayout> <QWidget>)
endif()
function(morwick_precompile name)
  if(MORWICK_PCH)
    target_precompile_headers(${name} REUSE_FROM morwick_pch)
  endif()
endfunction()

# A program built from the folder's main.cpp, placed in build/bin with data/.
function(morwick_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  morwick_precompile(${name})
  add_dependencies(${name} morwick_data)
endfunction()

# A GoogleTest binary from every .cpp of the calling tests/ folder, run by
# CTest once as it is and once under a comma-decimal locale, but for the
# ONE_LOCALE entries below, which run under the plain locale only.
function(morwick_test name)
  # SPLIT pattern...: CTest runs the binary as one entry per GoogleTest
  # filter and one for every case left, so that a few long cases do not hold
  # the run up behind one entry. ONE_LOCALE pattern...: entries of their own
  # too, whose cases are about waits (a server held for seconds to half a
  # minute), or compare what the program draws with what it draws another
  # way from a job built in memory; they run under the plain locale alone:
  # what the program parses and writes meanwhile runs under both in other
  # cases.
  # COST seconds: about what the binary's longest entry takes, so that CTest
  # starts such entries first even without the times of an earlier run.
  # TSAN_ONLY pattern...: the ThreadSanitizer build runs only these cases of
  # the binary, as one entry (the rest start programs, which it cannot).
  # PLAIN pattern...: cases whose bounds are the plain build's own (how long
  # the user's thread may be held); the plain build adds them once more as
  # entries labelled "plain", which CI runs there (ctest -L plain).
  cmake_parse_arguments(ARG "" "COST" "DEPS;SPLIT;ONE_LOCALE;TSAN_ONLY;PLAIN" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE morwick_test_support ${ARG_DEPS})
  if(MORWICK_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM morwick_test_support)
  endif()
  add_dependencies(${name} morwick_data)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel IN_LIST MORWICK_THREADED_TESTS)
    set_property(GLOBAL APPEND PROPERTY MORWICK_THREADED_TARGETS ${name})
  endif()
  # A quarantine of 64 MB of freed memory, not the default 256: every test
  # program otherwise touches a quarter of a gigabyte of fresh pages before
  # any freed memory is used again, and page faults from eight programs at
  # once cost a fifth of the suite's processor time on our machines.
  set(env
    "QT_QPA_PLATFORM=offscreen"
    "MORWICK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "MORWICK_BIN_DIR=${MORWICK_BIN_DIR}"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:quarantine_size_mb=64"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1")
  set(parts "")
  set(rest "")
  if(MORWICK_TSAN AND ARG_TSAN_ONLY)
    list(JOIN ARG_TSAN_ONLY ":" only)
    set(ARG_SPLIT "${only}")
    set(ARG_ONE_LOCALE "")
  endif()
  foreach(pattern IN LISTS ARG_SPLIT ARG_ONE_LOCALE)
    list(APPEND parts "${pattern}")
    if(rest STREQUAL "")
      set(rest "${pattern}")
    else()
      set(rest "${rest}:${pattern}")
    endif()
  endforeach()
  if(NOT rest STREQUAL "" AND NOT (MORWICK_TSAN AND ARG_TSAN_ONLY))
    list(APPEND parts "-${rest}")
  endif()
  if(ARG_PLAIN)
    if(NOT TARGET morwick_plain_rows)
      add_custom_target(morwick_plain_rows)
    endif()
    add_dependencies(morwick_plain_rows ${name})
  endif()
  if(NOT MORWICK_SANITIZE AND NOT MORWICK_TSAN)
    set(part 0)
    foreach(filter IN LISTS ARG_PLAIN)
      math(EXPR part "${part} + 1")
      add_test(NAME ${name}_plain_part${part} COMMAND ${name} --gtest_filter=${filter})
      set_tests_properties(${name}_plain_part${part} PROPERTIES ENVIRONMENT "${env};LC_ALL=C.UTF-8"
                           TIMEOUT 900 LABELS plain)
      if(ARG_COST)
        set_tests_properties(${name}_plain_part${part} PROPERTIES COST ${ARG_COST})
      endif()
    endforeach()
  endif()
  set(locales "C.UTF-8")
  if(NOT MORWICK_TSAN)
    list(APPEND locales "de_DE.UTF-8")  # the threads do not depend on the locale
  endif()
  foreach(locale IN LISTS locales)
    set(test ${name})
    set(locale_env "LC_ALL=${locale}")
    if(locale STREQUAL "de_DE.UTF-8")
      set(test ${name}_comma_locale)
      set(locale_env "LC_ALL=${locale};LANG=${locale}")
    endif()
    set(cost "")
    if(ARG_COST)
      set(cost COST ${ARG_COST})
    endif()
    if(parts STREQUAL "")
      add_test(NAME ${test} COMMAND ${name})
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env};${locale_env}" TIMEOUT 900 ${cost})
      continue()
    endif()
    set(part 0)
    foreach(filter IN LISTS parts)
      math(EXPR part "${part} + 1")
      if(NOT locale STREQUAL "C.UTF-8" AND filter IN_LIST ARG_ONE_LOCALE)
        continue()
      endif()
      add_test(NAME ${test}_part${part} COMMAND ${name} --gtest_filter=${filter})
      set_tests_properties(${test}_part${part} PROPERTIES ENVIRONMENT "${env};${locale_env}"
                           TIMEOUT 900 ${cost})
    endforeach()
  endforeach()
endfunction()
