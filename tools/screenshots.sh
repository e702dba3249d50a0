#!/usr/bin/env bash
# Photographs Wirebench under Xvfb, talking to wirebench-sim on the demo bus: the main window
# after a scan in English and Russian, a chip page of every layout, the log of a refused Connect
# before any page, and the progress window of a long read. PNGs go to docs/screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" wirebench-screenshots wirebench-sim wirebench-xcb-tests >/dev/null
out=${1:-$root/docs/screenshots}
xvfb-run -a -s "-screen 0 1400x1100x24" "$root/build/bin/wirebench-screenshots" "$out" "$root/build/bin/wirebench-sim" "$root/assets"
# The progress window mid-way through a DS1996 read, photographed by the test that cancels it.
WIREBENCH_SHOTS_DIR=$out xvfb-run -a -s "-screen 0 1366x768x24" "$root/build/bin/wirebench-xcb-tests" \
  --gtest_filter='*ReadShowsAdvancingProgress*' >/dev/null
