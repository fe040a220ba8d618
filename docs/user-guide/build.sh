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

# The preset folder the save dialog shows: three of the factory presets, one of them in a
# sub-folder.
mkdir -p "$work/presets/Drums"
cp "$presets/Mix Bus/Mix Bus Glue.moxp" "$presets/Stereo Width/Wide And Warm.moxp" "$work/presets/"
cp "$presets/Drums/Drum Bus Punch.moxp" "$work/presets/Drums/"

# The table of factory presets, folder by folder, from the comments in the files themselves, so the
# guide says what the presets say they are for. A minus before a number is set as a minus sign.
{
    printf '.TS H\ntab(|);\nlb lb\nl lx.\nPreset|What it is for\n_\n.TH\n'
    find "$presets" -mindepth 1 -maxdepth 1 -type d | sort -V | while IFS= read -r folder; do
        printf '\\fI%s\\fP|\n' "$(basename "$folder")"
        find "$folder" -maxdepth 1 -name '*.moxp' | sort -V | while IFS= read -r preset; do
            purpose=$(sed -n 's/^<!-- \(.*\) -->\r*$/\1/p' "$preset" | sed 's/-\([0-9]\)/\\-\1/g')
            printf '%s|T{\n%s\nT}\n' "$(basename "$preset" .moxp)" "$purpose"
        done
    done
    printf '.TE\n'
} > "$work/presets-table.ms"

# figure NAME SNAPSHOT-OPTIONS...: NAME.pdf in the work folder, where groff looks for it.
figure() {
    name=$1
    shift
    "$snapshot" "$work/$name.png" "$@"
    convert "$work/$name.png" -alpha off "$work/$name.tif"
    tiff2pdf -z -o "$work/$name.pdf" "$work/$name.tif"
}
figure eq-page --preset "$presets/Stereo Width/Wide And Warm.moxp" --panel midEQ --signal
figure type-popup --preset "$presets/Stereo Width/Wide And Warm.moxp" --panel midEQ --type-popup 2
figure compressor-page --preset "$presets/Drums/Drum Bus Punch.moxp" --panel compressors --signal
figure save-dialog --presets-from "$work/presets" --preset "$work/presets/Drums/Drum Bus Punch.moxp" --dialog save
figure settings-dialog --dialog settings
figure large-scale --scale 1.5 --panel sideEQ --preset "$presets/Mix Bus/Mix Bus Glue.moxp"

mkdir -p "$(dirname "$output")"
# Written beside the output and moved over it when complete; a failed run leaves neither behind.
trap 'rm -rf "$work" "$output.tmp"' EXIT
# -U: PDFPIC runs pdfinfo; -k: UTF-8 input through preconv; -s: the preset table read in by soelim; -t: tables through tbl; -ms: the ms
# macros; -Tpdf: gropdf. groff runs in the work folder, where the pictures are.
(cd "$work" && groff -U -k -s -t -ms -Tpdf -P-pa4 -dversion="$version" "$here/user-guide.ms") > "$output.tmp"
mv "$output.tmp" "$output"
echo "$output"
