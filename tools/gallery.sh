#!/usr/bin/env bash
# Renders the gallery: the picture on every adapter and the VGA animation, from a fixed start
# time, so that the same build writes the same files every time.
#   tools/gallery.sh [BUILD_DIR [OUTPUT_DIR]]   (defaults: build, docs/gallery)
set -euo pipefail

build=${1:-build}
out=${2:-docs/gallery}
capture="$build/halvo-capture"
if [[ ! -x $capture ]]; then
  echo "gallery: $capture is missing; build it first (make build)" >&2
  exit 1
fi
mkdir -p "$out"

start=43200       # noon: the clock seeds the place the colour rotation starts from
seconds=2.05      # the key ends the animation on a step where two-colour outlines are lit

# The exact picture (attributes and palette, pixel aspect in pHYs) and a 4:3 copy with square
# pixels about 640 wide for viewers that ignore the aspect.
for adapter in vga mcga ega ega64 cga egamono hercules mda; do
  case $adapter in
    mcga | cga) scale=2 ;;  # 320 x 200
    *) scale=1 ;;
  esac
  "$capture" --adapter "$adapter" --start-time "$start" --seconds "$seconds" \
    --png "$out/$adapter.png" --scale "$scale"
done

# The VGA animation: three seconds of palette rotation, rounded up to whole cycles (a seamless loop).
"$capture" --adapter vga --start-time "$start" --seconds 3 --gif "$out/vga.gif"

echo "gallery: wrote $(ls "$out" | wc -l) files to $out"
