#!/usr/bin/env bash
# Shows the simulator's thermometers as a standard Linux host tool sees them: digitemp_DS9097
# talks to wirebench-sim's passive-adapter front end and lists each sensor's temperature.
#   tools/digitemp-demo.sh [BUS-CONFIG]      (default: the demo bus)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sim=${WIREBENCH_SIM:-$root/build/bin/wirebench-sim}
config=${1:-$root/sim/demo-bus.json}
command -v digitemp_DS9097 >/dev/null || { echo "digitemp_DS9097 is missing: apt-get install digitemp" >&2; exit 1; }
[[ -x "$sim" ]] || { echo "$sim is missing: build first (scripts/build.sh)" >&2; exit 1; }

work=$(mktemp -d)
pid=
cleanup() { [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# A private state file, so the demo never changes the bus a user keeps.
"$sim" --adapter passive --link "$work/port" --config "$config" --state "$work/state.json" >"$work/sim.log" 2>&1 &
pid=$!
for _ in $(seq 100); do [[ -e "$work/port" ]] && break; sleep 0.05; done
[[ -e "$work/port" ]] || { cat "$work/sim.log" >&2; exit 1; }

cd "$work"
echo "== digitemp_DS9097 -i: searching the bus"
digitemp_DS9097 -q -s "$work/port" -c "$work/digitemprc" -i
echo "== digitemp_DS9097 -a: reading every sensor"
digitemp_DS9097 -q -s "$work/port" -c "$work/digitemprc" -a -o "%R  %.2C °C"
