#!/usr/bin/env bash
# Starts the real program on a virtual display (Xvfb) in a copy of the staged
# program folder with the demo configuration open, and saves pictures of the
# main window and of each dialog into doc/screenshots/ (or the folder given).
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(realpath -m "${2:-doc/screenshots}")
[ -x "$build/bin/fabrello" ] || { echo "build $build first (no $build/bin/fabrello)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/bin/." "$work/"
printf '<Conf_Settings><lastproj><projectname>Demo</projectname></lastproj></Conf_Settings>' >"$work/Fabrello.xml"
mkdir -p "$out"
XDG_RUNTIME_DIR="$work" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$work/fabrello" --program-dir "$work" --screenshots "$out"
