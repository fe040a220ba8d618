#!/bin/sh
# The built user guide carries its six pictures of the editor, each with its caption, and its pages
# on the renderer and on where files live. The pictures are whole editors, 987 x 526 pixels at
# scale 1 and 1480 x 789 at scale 1.5, none blank and no two alike.
#
#   check-guide.sh GUIDE.pdf
set -eu
guide=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -s "$guide" ] || { echo "FAIL: no guide at $guide"; exit 1; }

# pdfimages -list: two header lines, then one line per picture with its width and height.
sizes=$(pdfimages -list "$guide" | awk 'NR > 2 { print $4 "x" $5 }' | sort | uniq -c | awk '{ print $1 "*" $2 }' | tr '\n' ' ')
[ "$sizes" = "1*1480x789 5*987x526 " ] || fail "expected five pictures at 987x526 and one at 1480x789, got: $sizes"

pdfimages -png "$guide" "$work/figure"
for picture in "$work"/figure-*.png; do
    deviation=$(convert "$picture" -colorspace Gray -format "%[fx:standard_deviation]" info:)
    awk -v d="$deviation" 'BEGIN { exit !(d > 0.02) }' || fail "$(basename "$picture") is nearly blank"
done
duplicates=$(md5sum "$work"/figure-*.png | awk '{ print $1 }' | sort | uniq -d)
[ -z "$duplicates" ] || fail "two pictures are the same"

text=$(pdftotext -layout "$guide" -)
for number in 1 2 3 4 5 6; do
    echo "$text" | grep -q "Figure $number\. [A-Z]" || fail "no caption for figure $number"
done
for heading in "Rendering files" "Where files live" "Presets in LV2 hosts"; do
    echo "$text" | grep -q "$heading" || fail "no section \"$heading\""
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the user guide has its $(pdfimages -list "$guide" | awk 'NR > 2' | wc -l) figures"
