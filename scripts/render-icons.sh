#!/usr/bin/env bash
# Renders the program's PNG icons from packaging/icons/navoket.svg (needs
# rsvg-convert from librsvg2-bin). The PNGs are committed beside the SVG, so
# only a changed SVG calls for this.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 48 256; do
    rsvg-convert --width "$size" --height "$size" navoket.svg --output "navoket-$size.png"
done
