#!/usr/bin/env bash
# Builds the threaded tests (MORWICK_THREADED_TESTS in CMakeLists.txt) with
# ThreadSanitizer and runs them; any report fails the run.
#   TSAN_BUILD_DIR=dir  build folder (default build-tsan)
#   JOBS=n, MORWICK_WERROR=ON, MORWICK_UNITY=ON, BUILD_ONLY=1 as in scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=${TSAN_BUILD_DIR:-build-tsan}
JOBS=${JOBS:-$(nproc)}
if command -v clang++ >/dev/null 2>&1; then
  export CC=${CC:-clang} CXX=${CXX:-clang++}
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORWICK_TSAN=ON \
      -DMORWICK_WERROR="${MORWICK_WERROR:-OFF}" -DMORWICK_TESTS=ON -DMORWICK_BENCH=OFF \
      -DMORWICK_UNITY="${MORWICK_UNITY:-OFF}"
cmake --build "$BUILD" -j "$JOBS" --target morwick_threaded_tests
[ "${BUILD_ONLY:-0}" = 1 ] && exit 0
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS" "$@")
