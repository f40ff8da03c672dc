#!/usr/bin/env bash
# Start-up of fabrello up to its main window being ready, against the smallest
# Qt window program started the same way (offscreen platform, closed as soon as
# shown). Whole-process figures from /usr/bin/time, medians of N alternating runs.
#   bench/qt/startup.sh [BUILD_DIR] [N]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/bin/." "$work/"
printf '<Conf_Settings><lastproj><projectname>Demo</projectname></lastproj></Conf_Settings>' >"$work/Fabrello.xml"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work"
for ((i = 0; i < runs; i++)); do
  /usr/bin/time -f "A %e %U %S %M" -a -o "$work/times" "$work/fabrello" --program-dir "$work" --quit-when-ready
  /usr/bin/time -f "B %e %U %S %M" -a -o "$work/times" "$build/bench/minimal_qt_window" --quit-when-ready
done
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { awk -v k="$1" -v f="$2" '$1 == k { print (f == "cpu" ? $3 + $4 : (f == "wall" ? $2 : $5)) }' "$work/times" | median; }
wa=$(field A wall); wb=$(field B wall); ca=$(field A cpu); cb=$(field B cpu); pa=$(field A peak); pb=$(field B peak)
printf 'fabrello:          wall %s s  cpu %s s  peak %s KB\n' "$wa" "$ca" "$pa"
printf 'minimal Qt window: wall %s s  cpu %s s  peak %s KB\n' "$wb" "$cb" "$pb"
awk -v wa="$wa" -v wb="$wb" -v ca="$ca" -v cb="$cb" -v pa="$pa" -v pb="$pb" 'BEGIN {
  printf "ratio:             wall %.2f  cpu %s  peak %.2f\n", wa / wb, (cb > 0 ? sprintf("%.2f", ca / cb) : "n/a (below the 10 ms resolution)"), pa / pb }'
