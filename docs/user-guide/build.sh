#!/bin/sh
# Builds "Mox Duovex User Guide.pdf" from user-guide.ms with groff (Debian package groff, whose
# gropdf writes PDF without TeX). Usage: build.sh [output-file]; by default the PDF lands in
# build/user-guide/ at the top of the source tree.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
output="${1:-$here/../../build/user-guide/Mox Duovex User Guide.pdf}"

# The version is the project's, from the root CMakeLists.txt.
version="$(sed -n 's/^project(MoxDuovex VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")"

mkdir -p "$(dirname "$output")"
# -k: UTF-8 input through preconv; -t: tables through tbl; -ms: the ms macros; -Tpdf: gropdf.
groff -k -t -ms -Tpdf -P-pa4 -dversion="$version" "$here/user-guide.ms" > "$output.tmp"
mv "$output.tmp" "$output"
echo "$output"
