#!/usr/bin/env bash
# Installs what is missing, builds, starts the loopback data server with a
# simulated well and a demo user, and starts the viewer logged in to it
# (one click on OK in the login dialog).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build-demo}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORWICK_TESTS=OFF -DMORWICK_BENCH=OFF
cmake --build "$BUILD" -j "$(nproc)"

BIN="$(cd "$BUILD/bin" && pwd)"
PORT=${DEMO_PORT:-8443}
DEMO_USER=${DEMO_USER:-morwick}
DEMO_PASSWORD=${DEMO_PASSWORD:-morwick}
# The demo keeps its data folder and key apart from a real installation.
export PROGRAMDATA="$(cd "$BUILD" && pwd)/demo-programdata"
export XDG_CONFIG_HOME="$(cd "$BUILD" && pwd)/demo-config"
mkdir -p "$PROGRAMDATA/Morwick" "$XDG_CONFIG_HOME"

# The server's CA goes where the viewer looks for it: vxcert2.crt in the
# program folder.
# Something already listening there would take the viewer's requests.
if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
  echo "demo: port $PORT is already in use; stop what listens there or set DEMO_PORT." >&2
  exit 1
fi
SIM_OUT="$(cd "$BUILD" && pwd)/witsml-sim.out"
: >"$SIM_OUT"
rm -f "$BIN/vxcert2.crt"
# DEMO_FAULTS: server faults to try the viewer against, e.g. "Delay:MudLogs=30000".
FAULT_ARGS=()
for f in ${DEMO_FAULTS:-}; do FAULT_ARGS+=(--fault "$f"); done
"$BIN/witsml-sim" --port "$PORT" --tls --user "$DEMO_USER" --password "$DEMO_PASSWORD" \
  --ca-out "$BIN/vxcert2.crt" --quiet "${FAULT_ARGS[@]}" >"$SIM_OUT" &
SIM=$!
trap 'kill $SIM 2>/dev/null || true' EXIT
# Quiet, the server prints nothing: it is up once it has written this run's
# CA (after it took the port) and its port answers.
up=""
for _ in $(seq 1 100); do
  if [ -s "$BIN/vxcert2.crt" ] && (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then up=1; break; fi
  kill -0 $SIM 2>/dev/null || break
  sleep 0.1
done
if [ -z "$up" ] || ! kill -0 $SIM 2>/dev/null; then
  echo "demo: the loopback data server did not start on port $PORT (see its message above)." >&2
  exit 1
fi
echo "Loopback data server: https://localhost:$PORT/WMLS/Store (user $DEMO_USER)"

"$BIN/demo-setup" --url "https://localhost:$PORT/WMLS/Store" --user "$DEMO_USER" \
  --password "$DEMO_PASSWORD"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the viewer on the offscreen platform."
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
cd "$BIN"
"$BIN/Morwick" "$@"
