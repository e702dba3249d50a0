#!/usr/bin/env bash
# Photographs Wirebench under Xvfb, talking to wirebench-sim on the demo bus: the main window
# after a scan in English and Russian, and a chip page of every layout. PNGs go to docs/screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" wirebench-screenshots wirebench-sim >/dev/null
out=${1:-$root/docs/screenshots}
xvfb-run -a -s "-screen 0 1400x1100x24" "$root/build/bin/wirebench-screenshots" "$out" "$root/build/bin/wirebench-sim" "$root/assets"
