#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from its SVG (needs rsvg-convert, Debian package
# librsvg2-bin). The PNGs are committed, so neither the build nor the package needs the renderer;
# run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
id=org.velkmanager.VelkManager
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$id.svg" -o "$id-$size.png"
done
echo "render-icons: $(ls "$id"-*.png | wc -l) sizes written to $PWD"
