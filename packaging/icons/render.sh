#!/usr/bin/env bash
# Renders the app icon's PNG sizes from com.olvane.veltrip.svg; run after changing the SVG and commit
# the PNGs (the build installs them as they are). Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" com.olvane.veltrip.svg -o "com.olvane.veltrip-$size.png"
done
