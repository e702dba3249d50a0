#!/usr/bin/env bash
# Photographs Wirebench under Xvfb, talking to wirebench-sim on the demo bus, on a laptop's
# 1366x768 screen and a 1920x1080 one, in English and Russian: the main window after a scan, the
# DS1996 page with a file loaded, the DS1994 page with its decoded clock and the DS18B20 page
# with a minute of polling on its chart. At 1366x768 also the log of a refused Connect before
# any page, every chip type's page, and the progress window of a long read. PNGs go to
# docs/screenshots. Takes a few minutes: the polling runs in real time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" wirebench-screenshots wirebench-sim wirebench-xcb-tests >/dev/null
out=${1:-$root/docs/screenshots}
shots="$root/build/bin/wirebench-screenshots"
xvfb-run -a -s "-screen 0 1366x768x24" "$shots" "$out" "$root/build/bin/wirebench-sim" "$root/assets" --pages
xvfb-run -a -s "-screen 0 1920x1080x24" "$shots" "$out" "$root/build/bin/wirebench-sim" "$root/assets"
# The progress window mid-way through a DS1996 read, photographed by the test that cancels it.
WIREBENCH_SHOTS_DIR=$out xvfb-run -a -s "-screen 0 1366x768x24" "$root/build/bin/wirebench-xcb-tests" \
  --gtest_filter='*ReadShowsAdvancingProgress*' >/dev/null
