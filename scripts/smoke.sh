#!/usr/bin/env bash
# Builds the plain configuration users run (RelWithDebInfo, no sanitizers,
# the programs only) and starts each program the way a user does. A crash
# shows here even where the sanitizer build turns it into an exit code.
# Prints one PASS or FAIL line per check and ends non-zero on any failure.
# The build uses the system's default compiler (GCC on Debian), so that CI
# builds with both compilers; MORWICK_WERROR=ON makes warnings errors, as in
# scripts/test.sh. SMOKE_ALL=ON also compiles the tests and benchmarks with
# it, so that its warnings show in all of our code; they run elsewhere.
# SMOKE_ROWS=ON (CI) compiles only the test programs that hold rows labelled
# "plain" (bounds of the build users run), which CI then runs here.
#   SMOKE_CCACHE=OFF      no compiler cache even where ccache is installed (CI)
#   SMOKE_DEBUG_INFO=OFF  the same optimised build without debug information,
#                         which takes a good part of GCC's time (CI)
#   BUILD_ONLY=1          configure and build, start nothing (as in scripts/test.sh)
#   MORWICK_UNITY=ON      each target compiled as one unit (as in scripts/test.sh)
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=${SMOKE_BUILD_DIR:-build-plain}
LAUNCHER=()
if [ "${SMOKE_CCACHE:-ON}" != OFF ] && command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
fi
TESTS=${SMOKE_ALL:-OFF}
[ "${SMOKE_ROWS:-OFF}" = ON ] && TESTS=ON
# CMake's own RelWithDebInfo flags, with or without the -g.
FLAGS="-O2 -g -DNDEBUG"
[ "${SMOKE_DEBUG_INFO:-ON}" = OFF ] && FLAGS="-O2 -DNDEBUG"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORWICK_SANITIZE=OFF \
      -DMORWICK_WERROR="${MORWICK_WERROR:-OFF}" -DMORWICK_TESTS="$TESTS" \
      -DMORWICK_BENCH="${SMOKE_ALL:-OFF}" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$FLAGS" \
      -DMORWICK_UNITY="${MORWICK_UNITY:-OFF}" \
      "${LAUNCHER[@]}" >/dev/null || exit 1
TARGETS=(Morwick Selvane Tarrow Quillet witsml-sim demo-setup)
[ "${SMOKE_ROWS:-OFF}" = ON ] && TARGETS+=(morwick_plain_rows)
[ "${SMOKE_ALL:-OFF}" = ON ] && TARGETS=(all)
cmake --build "$BUILD" -j "${SMOKE_JOBS:-$(nproc)}" --target "${TARGETS[@]}" \
  || { echo "smoke: FAIL the plain build"; exit 1; }
[ "${BUILD_ONLY:-0}" = 1 ] && exit 0

BIN="$(cd "$BUILD/bin" && pwd)"
WORK="$(mktemp -d)"
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
passed=0
failed=0
pass() { echo "smoke: PASS $1"; passed=$((passed + 1)); }
fail() {
  echo "smoke: FAIL $1"
  [ -n "${2:-}" ] && [ -s "$2" ] && sed 's/^/    /' "$2" | tail -n 20
  failed=$((failed + 1))
}
# A fault report on standard error: the C library's, Qt's or the runtime's.
crashed() { grep -q -E 'Segmentation fault|terminate called|Aborted|ASSERT failure|runtime error' "$1"; }

# A fresh data folder and key folder for each run, in the folder D.
fresh_env() {
  D="$WORK/$1"
  mkdir -p "$D/pd" "$D/config"
  export PROGRAMDATA="$D/pd" XDG_CONFIG_HOME="$D/config"
}

# Waits up to $2 tenths of a second for process $1 to end; true when it did.
ended_within() {
  local i
  for ((i = 0; i < $2; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && return 1
  return 0
}

# Morwick: reaches its login dialog and stays there; SIGTERM during the
# login ends it with 1, the code of an end asked for before the login.
morwick_check() {
  local what="$1"; shift
  fresh_env "morwick-${what//[ ,]/-}"
  local d="$D"
  ( cd "$BIN" && exec env "$@" "$BIN/Morwick" ) >"$d/out" 2>"$d/err" &
  local pid=$!
  PIDS+=("$pid")
  local i
  for ((i = 0; i < 200; i++)); do
    [ -f "$PROGRAMDATA/Morwick/db/morwick.sqlite" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 2
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; local rc=$?
    fail "Morwick ($what) ended before its login was answered (exit $rc)" "$d/err"
    return
  fi
  kill -TERM "$pid"
  if ! ended_within "$pid" 100; then
    kill -KILL "$pid" 2>/dev/null
    fail "Morwick ($what) did not end on SIGTERM" "$d/err"
    return
  fi
  wait "$pid"; local rc=$?
  if [ "$rc" -ne 1 ] || crashed "$d/err"; then
    fail "Morwick ($what) ended with $rc on SIGTERM, expected 1" "$d/err"
  else
    pass "Morwick ($what) reached its login and ended with 1 on SIGTERM"
  fi
}

# A windowed program: it may end by itself (with 0) or stay up until SIGTERM;
# either way it must not crash.
window_check() {
  local name="$1"
  fresh_env "$name"
  local d="$D"
  ( cd "$BIN" && QT_QPA_PLATFORM=offscreen exec "$BIN/$name" ) >"$d/out" 2>"$d/err" &
  local pid=$!
  PIDS+=("$pid")
  local how="ended by itself"
  if ! ended_within "$pid" 50; then
    how="stayed up until SIGTERM"
    kill -TERM "$pid"
    if ! ended_within "$pid" 100; then
      kill -KILL "$pid" 2>/dev/null
      fail "$name did not end on SIGTERM" "$d/err"
      return
    fi
  fi
  wait "$pid"; local rc=$?
  # 143: the default end on SIGTERM of a program without a handler for it.
  if { [ "$rc" -eq 0 ] || { [ "$how" != "ended by itself" ] && [ "$rc" -eq 143 ]; }; } &&
     ! crashed "$d/err"; then
    pass "$name started and $how (exit $rc)"
  else
    fail "$name $how with exit $rc" "$d/err"
  fi
}

morwick_check "offscreen" QT_QPA_PLATFORM=offscreen
gstdir="$WORK/no-gst"
mkdir -p "$gstdir/plugins"
morwick_check "offscreen, no GStreamer plugins" QT_QPA_PLATFORM=offscreen \
  GST_PLUGIN_SYSTEM_PATH="$gstdir/plugins" GST_PLUGIN_PATH= GST_PLUGIN_SYSTEM_PATH_1_0= \
  GST_REGISTRY="$gstdir/registry.bin" GST_REGISTRY_1_0="$gstdir/registry.bin"
# On a real X display too, at the smallest common laptop size.
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 5 -screen 0 1366x768x24 -nolisten tcp 5>"$WORK/display" 2>/dev/null &
  xvfb=$!
  PIDS+=("$xvfb")
  for ((i = 0; i < 50; i++)); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  if [ -s "$WORK/display" ]; then
    morwick_check "X display" DISPLAY=":$(head -n 1 "$WORK/display")" QT_QPA_PLATFORM=xcb
  else
    fail "Xvfb did not start"
  fi
  kill "$xvfb" 2>/dev/null
fi
window_check Selvane
window_check Tarrow

# Quillet rewrites the engine configuration from the installed template and
# points the alias at this data folder.
fresh_env quillet
d="$D"
engine="$d/common/Borland Shared/BDE"
mkdir -p "$engine"
echo placeholder >"$engine/IDAPI32.CFG"
( cd "$BIN" && CommonProgramFiles="$d/common" exec "$BIN/Quillet" ) >"$d/out" 2>"$d/err"
rc=$?
if [ "$rc" -eq 0 ] && ! crashed "$d/err" && grep -a -q "$PROGRAMDATA/Morwick" "$engine/IDAPI32.CFG"; then
  pass "Quillet wrote the engine configuration from the template"
else
  fail "Quillet on the template (exit $rc)" "$d/out"
fi

# witsml-sim answers a login over plain HTTP.
fresh_env sim
d="$D"
# Not quiet: the address it prints tells the port it took.
"$BIN/witsml-sim" --port 0 --user smoke --password smoke-pw >"$d/out" 2>"$d/err" &
sim=$!
PIDS+=("$sim")
for ((i = 0; i < 100; i++)); do
  [ -s "$d/out" ] && break
  sleep 0.1
done
port=$(sed -n 's|^http://[^:]*:\([0-9]*\)/.*|\1|p' "$d/out" | head -n 1)
reply=""
if [ -n "$port" ]; then
  body=$(cat "$BIN/XMLRequests/LoginRequest.txt")
  length=$(printf '%s' "$body" | wc -c)
  auth=$(printf '%s' "smoke:smoke-pw" | base64)
  reply=$(
    exec 3<>"/dev/tcp/127.0.0.1/$port" || exit 0
    printf 'POST /WMLS/Store HTTP/1.1\r\nHost: localhost\r\nAuthorization: Basic %s\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: %d\r\n\r\n%s' \
      "$auth" "$length" "$body" >&3
    timeout 10 cat <&3
  )
fi
if printf '%s' "$reply" | head -n 1 | grep -q ' 200' && printf '%s' "$reply" | grep -q 'Token'; then
  pass "witsml-sim answered a login"
else
  fail "witsml-sim did not answer a login (port '${port}')" "$d/err"
fi
kill -TERM "$sim" 2>/dev/null
if ended_within "$sim" 100; then
  wait "$sim"; rc=$?
  if [ "$rc" -eq 0 ]; then pass "witsml-sim ended with 0 on SIGTERM"; else fail "witsml-sim ended with $rc" "$d/err"; fi
else
  fail "witsml-sim did not end on SIGTERM" "$d/err"
fi

echo "smoke: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
