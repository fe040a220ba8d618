#!/bin/sh
# Builds "Mox Duovex User Guide.pdf" from user-guide.ms with groff (Debian package groff, whose
# gropdf writes PDF without TeX). The pictures of the editor are rendered from the current build by
# the snapshot tool each time, so they show what the program shows.
#
#   build.sh [OUTPUT [SNAPSHOT-PROGRAM]]
#
# By default the PDF lands in build/user-guide/ at the top of the source tree and the snapshot tool
# is build/tools/snapshot/moxduovex-snapshot. Besides groff the pictures need ImageMagick (PNG to
# TIFF), libtiff-tools (tiff2pdf: TIFF to PDF, the one picture format gropdf embeds) and
# poppler-utils (pdfinfo, with which groff's PDFPIC reads a picture's size).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
output="${1:-$root/build/user-guide/Mox Duovex User Guide.pdf}"
snapshot="${2:-$root/build/tools/snapshot/moxduovex-snapshot}"
presets="$root/presets"
case "$output" in /*) ;; *) output="$(pwd)/$output" ;; esac
case "$snapshot" in /*) ;; *) snapshot="$(pwd)/$snapshot" ;; esac

# The version is the project's, from the root CMakeLists.txt.
version="$(sed -n 's/^project(MoxDuovex VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The preset folder the save dialog shows: the example presets, one of them in a sub-folder.
mkdir -p "$work/presets/Drums"
cp "$presets/Mix Bus Glue.moxp" "$presets/Wide And Warm.moxp" "$work/presets/"
cp "$presets/Drum Bus Punch.moxp" "$work/presets/Drums/"

# figure NAME SNAPSHOT-OPTIONS...: NAME.pdf in the work folder, where groff looks for it.
figure() {
    name=$1
    shift
    "$snapshot" "$work/$name.png" "$@"
    convert "$work/$name.png" -alpha off "$work/$name.tif"
    tiff2pdf -z -o "$work/$name.pdf" "$work/$name.tif"
}
figure eq-page --preset "$presets/Wide And Warm.moxp" --panel midEQ --signal
figure type-popup --preset "$presets/Wide And Warm.moxp" --panel midEQ --type-popup 2
figure compressor-page --preset "$presets/Drum Bus Punch.moxp" --panel compressors --signal
figure save-dialog --presets-from "$work/presets" --preset "$work/presets/Drums/Drum Bus Punch.moxp" --dialog save
figure settings-dialog --dialog settings
figure large-scale --scale 1.5 --panel sideEQ --preset "$presets/Mix Bus Glue.moxp"

mkdir -p "$(dirname "$output")"
# Written beside the output and moved over it when complete; a failed run leaves neither behind.
trap 'rm -rf "$work" "$output.tmp"' EXIT
# -U: PDFPIC runs pdfinfo; -k: UTF-8 input through preconv; -t: tables through tbl; -ms: the ms
# macros; -Tpdf: gropdf. groff runs in the work folder, where the pictures are.
(cd "$work" && groff -U -k -t -ms -Tpdf -P-pa4 -dversion="$version" "$here/user-guide.ms") > "$output.tmp"
mv "$output.tmp" "$output"
echo "$output"
