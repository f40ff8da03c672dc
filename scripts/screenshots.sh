#!/usr/bin/env bash
# In a copy of the staged program folder, updates a simulated converter on the
# loopback address 127.0.15.1 (5 % of the datagrams lost) with the demo
# configuration and saves the updater's window during and after it; then
# starts the real program on a virtual display (Xvfb) with the demo open (its
# Step 5 telling that update's result) and saves pictures of the main window
# and of each dialog into doc/screenshots/ (or the folder given), with the
# main window and parameter panels of each other family member.
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(realpath -m "${2:-doc/screenshots}")
[ -x "$build/bin/fabrello" ] || { echo "build $build first (no $build/bin/fabrello)" >&2; exit 1; }
work=$(mktemp -d)
device_pid=
trap '[ -n "$device_pid" ] && kill "$device_pid" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$build/bin/." "$work/"
printf '<Conf_Settings><lastproj><projectname>Demo</projectname></lastproj></Conf_Settings>' >"$work/Fabrello.xml"
mkdir -p "$out"

"$work/fabrello-cli" build-image "$work/PROJECTS/Demo" >/dev/null
"$work/fabrello-cli" --program-dir "$work" handoff "$work/PROJECTS/Demo" --ip 127.0.15.1 --option 0
"$work/fabrello-device" --address 127.0.15.1 --state "$work/device" --loss 0.05 --seed 3 >"$work/device.log" &
device_pid=$!
for _ in $(seq 50); do grep -q Listening "$work/device.log" 2>/dev/null && break; sleep 0.1; done
XDG_RUNTIME_DIR="$work" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$work/Ethernet_Update" --screenshots "$out"
kill "$device_pid" 2>/dev/null || true
wait "$device_pid" 2>/dev/null || true
device_pid=

XDG_RUNTIME_DIR="$work" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$work/fabrello" --program-dir "$work" --screenshots "$out"
# The main window and parameter panels of the other family members.
for variant in ZRB ZRD ZRE; do
  XDG_RUNTIME_DIR="$work" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$work/fabrello" --program-dir "$work" --variant "$variant" --screenshots "$out"
done
