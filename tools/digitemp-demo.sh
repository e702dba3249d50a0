#!/usr/bin/env bash
# Shows the simulator's thermometers as a standard Linux host tool sees them: digitemp talks to
# wirebench-sim's passive-adapter front end (digitemp_DS9097) or its DS2480B front end
# (digitemp_DS9097U) and lists each sensor's temperature.
#   tools/digitemp-demo.sh [--adapter passive|ds2480b] [BUS-CONFIG]   (default: passive, the demo bus)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sim=${WIREBENCH_SIM:-$root/build/bin/wirebench-sim}
adapter=passive
if [[ "${1:-}" == "--adapter" ]]; then adapter=${2:?--adapter needs passive or ds2480b}; shift 2; fi
config=${1:-$root/sim/demo-bus.json}
case "$adapter" in
  passive) digitemp=digitemp_DS9097 ;;
  ds2480b) digitemp=digitemp_DS9097U ;;
  *) echo "unknown adapter $adapter: passive or ds2480b" >&2; exit 2 ;;
esac
command -v "$digitemp" >/dev/null || { echo "$digitemp is missing: apt-get install digitemp" >&2; exit 1; }
[[ -x "$sim" ]] || { echo "$sim is missing: build first (scripts/build.sh)" >&2; exit 1; }

work=$(mktemp -d)
pid=
cleanup() { [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# A private state file, so the demo never changes the bus a user keeps.
"$sim" --adapter "$adapter" --link "$work/port" --config "$config" --state "$work/state.json" >"$work/sim.log" 2>&1 &
pid=$!
for _ in $(seq 100); do [[ -e "$work/port" ]] && break; sleep 0.05; done
[[ -e "$work/port" ]] || { cat "$work/sim.log" >&2; exit 1; }

cd "$work"
echo "== $digitemp -i: searching the bus"
"$digitemp" -q -s "$work/port" -c "$work/digitemprc" -i
echo "== $digitemp -a: reading every sensor"
"$digitemp" -q -s "$work/port" -c "$work/digitemprc" -a -o "%R  %.2C °C"
