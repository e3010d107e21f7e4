#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test. With clang (installed by
# scripts/deps.sh) the same build holds the fuzz targets, whose seeds CTest
# runs as tests too.
#   BUILD_DIR=dir       build folder (default build-check)
#   JOBS=n              parallel compile and test jobs (default: all cores)
#   MORWICK_WERROR=ON   warnings are errors (CI)
#   FUZZ_SECONDS=n      afterwards, fuzz each target n seconds (scripts/fuzz.sh)
#   BUILD_ONLY=1        configure and build, run nothing (CI builds ahead)
#   MORWICK_UNITY=ON    each target compiled as one unit (CI's clean builds)
# Further arguments go to ctest (for example -R sim).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build-check}
JOBS=${JOBS:-$(nproc)}
FUZZ=OFF
if command -v clang++ >/dev/null 2>&1; then
  export CC=${CC:-clang} CXX=${CXX:-clang++}
  FUZZ=ON
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORWICK_SANITIZE=ON -DMORWICK_FUZZ="$FUZZ" \
      -DMORWICK_WERROR="${MORWICK_WERROR:-OFF}" -DMORWICK_TESTS=ON -DMORWICK_BENCH=ON \
      -DMORWICK_UNITY="${MORWICK_UNITY:-OFF}"
cmake --build "$BUILD" -j "$JOBS"
[ "${BUILD_ONLY:-0}" = 1 ] && exit 0
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS" "$@")
if [ "$FUZZ" = ON ] && [ "${FUZZ_SECONDS:-0}" -gt 0 ]; then
  BUILD_DIR="$BUILD" JOBS="$JOBS" bash scripts/fuzz.sh "$FUZZ_SECONDS"
fi
