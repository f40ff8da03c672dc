#!/usr/bin/env bash
# Draws the program's picture (a converter box with radio waves going in and a
# data line going out) with ImageMagick and writes it at the hicolor theme's
# sizes into resources/icons/<N>x<N>/fabrello.png. The PNGs are committed; run
# this again only when the picture changes.
set -euo pipefail
cd "$(dirname "$0")/.."
im=/usr/bin/convert
[ -x "$im" ] || { echo "ImageMagick's convert is needed (apt-get install imagemagick)" >&2; exit 1; }
master=$(mktemp --suffix=.png)
rings=$(mktemp --suffix=.png)
waves=$(mktemp --suffix=.png)
trap 'rm -f "$master" "$rings" "$waves"' EXIT
# The radio waves: two rings around the sender, cut to a wedge facing the box.
"$im" -size 256x256 xc:black -fill white -draw 'circle 36,128 94,128' -fill black -draw 'circle 36,128 82,128' \
  -fill white -draw 'circle 36,128 70,128' -fill black -draw 'circle 36,128 58,128' \
  \( -size 256x256 xc:black -fill white -draw 'polygon 36,128 110,66 110,190' \) \
  -compose multiply -composite "$rings"
"$im" -size 256x256 xc:white "$rings" -alpha off -compose copy-opacity -composite "$waves"
"$im" -size 256x256 xc:none \
  -fill '#1d5fa7' -draw 'roundrectangle 8,8 247,247 44,44' \
  -fill '#2f7fd4' -draw 'roundrectangle 8,8 247,200 44,44' \
  "$waves" -compose over -composite \
  -fill white -draw 'roundrectangle 104,70 200,186 16,16' \
  -fill '#1d5fa7' -draw 'rectangle 120,92 184,104' -draw 'rectangle 120,118 184,130' \
  -draw 'rectangle 120,144 160,156' \
  -stroke white -strokewidth 14 -draw 'line 200,128 232,128' \
  -stroke none -fill '#ffcc33' -draw 'circle 36,128 36,140' \
  "$master"
for n in 16 22 24 32 48 64 128 256; do
  mkdir -p "resources/icons/${n}x${n}"
  "$im" "$master" -filter Lanczos -resize "${n}x${n}" -strip -define png:exclude-chunks=date,time \
    "PNG32:resources/icons/${n}x${n}/fabrello.png"
done
