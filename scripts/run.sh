#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulator with the demo bus and opens Wirebench.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh
scripts/build.sh wirebench wirebench-sim

# Wirebench reads its connection pictures and keeps options.ini in its current folder.
rundir=$root/build/run
mkdir -p "$rundir"
cp -f "$root"/assets/img_0*.jpg "$rundir"/ 2>/dev/null || true

build/bin/wirebench-sim "$@" >"$rundir/wirebench-sim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null' EXIT
for _ in $(seq 100); do grep -q "adapter on" "$rundir/wirebench-sim.log" 2>/dev/null && break; sleep 0.05; done
if ! kill -0 $sim 2>/dev/null; then cat "$rundir/wirebench-sim.log" >&2; exit 1; fi
grep -m 1 "adapter on" "$rundir/wirebench-sim.log"
port=$(sed -n 's/^wirebench-sim: .* adapter on \([^ ]*\) .*/\1/p' "$rundir/wirebench-sim.log" | head -n 1)
echo "In Wirebench, choose $port in the port box, press Connect, then Scan 1-Wire Bus."

cd "$rundir"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display here: running Wirebench under Xvfb (xvfb-run), where nobody can see it."
  xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build/bin/wirebench"
else
  "$root/build/bin/wirebench"
fi
