#!/usr/bin/env bash
# Configures and builds Wirebench into build/ (programs in build/bin/); arguments name targets.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [[ $# -gt 0 ]]; then
  cmake --build build --target "$@"
else
  cmake --build build
fi
