#!/usr/bin/env bash
# Fuzzes every target of a fuzz build (scripts/test.sh with clang) for a
# while, JOBS targets at a time:
#   scripts/fuzz.sh [SECONDS [TARGET...]]      (default 20 s, all targets)
#   BUILD_DIR=build-check scripts/fuzz.sh 3600 viewer_screen
# New inputs collect in $BUILD_DIR/fuzz/<target>/corpus (kept between runs);
# a crash leaves its input in $BUILD_DIR/fuzz/<target>/ and fails the run.
# Keep a crashing input under tests/fuzz/findings/<target>/.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${BUILD_DIR:-build-check}")
JOBS=${JOBS:-$(nproc)}
SECONDS_EACH=${1:-20}
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  for f in "$BUILD"/fuzz/*.seeds; do TARGETS+=("$(basename "$f" .seeds)"); done
fi
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local t=$1 out="$BUILD/fuzz/$1"
  mkdir -p "$out/corpus"
  mapfile -t seeds < "$BUILD/fuzz/$t.seeds"
  # -close_fd_mask=1: the configuration parser prints to stdout.
  if "$BUILD/bin/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=4096 \
       -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$out/" \
       "$out/corpus" "${seeds[@]}" > "$out/log.txt" 2>&1; then
    echo "fuzz_$t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/log.txt" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz_$t: FINDING, see $out/log.txt and $(ls "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* 2>/dev/null | tr '\n' ' ')"
    return 1
  fi
}

failed=0
running=0
for t in "${TARGETS[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
