#!/usr/bin/env bash
# Installs what is missing, builds Fabrello and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DFABRELLO_BUILD_TESTS=OFF -DFABRELLO_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/bin/fabrello ]; then
  exec build/bin/fabrello "$@"
fi
# Without the window program, show what the program folder holds.
exec build/bin/fabrello-cli catalog "$@"
