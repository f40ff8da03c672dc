#!/usr/bin/env bash
# Installs what is missing, builds Fabrello and runs every test.
#   ./test.sh                 normal build in build/
#   ./test.sh --sanitize      address + undefined-behaviour sanitizer build in build-asan/
#   ./test.sh --fuzz N [SEED] the sanitizer build, then N mutated inputs through every
#                             reader (seed 1 unless given; the same seed repeats the
#                             same run); findings are saved in build-asan/fuzz-findings/
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=build
flags=()
mode="${1:-}"
if [ "$mode" = "--sanitize" ] || [ "$mode" = "--fuzz" ]; then
  build=build-asan
  flags=(-DFABRELLO_SANITIZE=ON -DFABRELLO_BUILD_BENCH=OFF)
fi
if [ "$mode" = "--fuzz" ] && ! [[ "${2:-}" =~ ^[0-9]+$ && "${3:-1}" =~ ^[0-9]+$ ]]; then
  echo "usage: ./test.sh --fuzz N [SEED]   (N inputs, SEED a number)" >&2
  exit 2
fi
cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
if [ "$mode" = "--fuzz" ]; then
  cmake --build "$build" -j "$(nproc)" --target fuzz_readers
  exec "$build/tests/fuzz_readers" --runs "$2" --seed "${3:-1}" --out "$build/fuzz-findings"
fi
cmake --build "$build" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
