#!/usr/bin/env bash
# Writes the page's icons from the program's logo, scaled up pixel for pixel.
# Run from the top of the tree after a change to app/res/logo.ico and commit
# the PNG files with it (needs imagemagick).
set -euo pipefail
out=web/site/icons
for size in 192 512; do
  convert app/res/logo.ico -filter point -resize "${size}x${size}" -strip "$out/icon-$size.png"
done
convert app/res/logo.ico -strip "$out/favicon.png"
# A maskable icon fills its square, and a launcher may cut it down to the
# circle of 80 % of its width in the middle: the logo, nine times its size,
# sits inside that circle on the page's silver.
convert app/res/logo.ico -filter point -resize 288x288 -background '#c0c0c0' -gravity center \
  -extent 512x512 -alpha remove -alpha off -strip "$out/icon-maskable-512.png"
