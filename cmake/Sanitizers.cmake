# Compiler checks of the build configurations: warnings (as errors with
# MORWICK_WERROR), AddressSanitizer with UndefinedBehaviorSanitizer, the
# libFuzzer instrumentation, ThreadSanitizer.
add_compile_options(-Wall -Wextra)
if(MORWICK_WERROR)
  add_compile_options(-Werror)
endif()

if(MORWICK_TSAN AND (MORWICK_SANITIZE OR MORWICK_FUZZ))
  message(FATAL_ERROR "MORWICK_TSAN cannot be combined with MORWICK_SANITIZE or MORWICK_FUZZ")
endif()
if(MORWICK_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "MORWICK_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
endif()

if(MORWICK_SANITIZE OR MORWICK_FUZZ)
  # GCC leaves float-cast-overflow out of "undefined"; a double that no
  # integer holds must be caught by either compiler.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  # Unoptimised, the checked build spends most of a test in calls that -O1
  # inlines; -O1 keeps the checks and the stack traces.
  add_compile_options($<$<CONFIG:Debug>:-O1>)
endif()
if(MORWICK_FUZZ)
  # Coverage for libFuzzer in every object; only the fuzz targets link its
  # main (-fsanitize=fuzzer), so the test programs keep GoogleTest's.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
if(MORWICK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
