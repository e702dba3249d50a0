#!/usr/bin/env bash
# Installs what is missing, builds, and starts the simulator with the demo bus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh wirebench-sim
exec build/bin/wirebench-sim "$@"
