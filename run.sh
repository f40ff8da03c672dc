#!/usr/bin/env bash
# Installs what is missing, builds Fabrello and starts the configurator.
# Arguments are passed to the program (for example --program-dir DIR).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DFABRELLO_BUILD_TESTS=OFF -DFABRELLO_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the configurator is a window program and needs one (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  echo "To run it on a virtual display (Xvfb), use:" >&2
  echo "  xvfb-run -a build/bin/fabrello" >&2
  echo "The command-line tools work without a display: build/bin/fabrello-cli --help" >&2
  exit 1
fi
exec build/bin/fabrello "$@"
