#!/bin/sh
# The benchmark host's timing loop is honest: with --repeat it really runs the whole in-memory file
# through the plug-in that many times, reports that much audio, and writes the last pass. Our
# plug-in with the global bypass on is a pass-through once its 25 ms crossfade is over, which
# happens in the first pass, so the last pass must equal the input (up to the one step of 24-bit
# rounding that libsndfile's float-to-integer conversion adds to loud samples).
#
#   check-timing.sh HOST BUNDLE URI
set -eu
host=$1
bundle=$2
uri=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_DATA_HOME="$work/share" SOX_OPTS="-V1"
cd "$work"

sox -n -r 48000 -c 2 -b 24 in.wav synth 0.5 sine 440 sine 660 gain -3
report=$("$host" --bundle "$bundle" --block 256 --repeat 3 --time --set paramBypassGlobal=1 "$uri" in.wav out.wav)
echo "$report"

timing=$(echo "$report" | grep '^audio_seconds')
value() { echo "$timing" | awk -v key="$1" '{ for (i = 1; i < NF; i++) if ($i == key) print $(i + 1) }'; }

awk -v a="$(value audio_seconds)" 'BEGIN { exit !(a > 1.4999 && a < 1.5001) }' ||
    { echo "expected 1.5 audio seconds for three passes of 0.5 s, got $(value audio_seconds)"; exit 1; }
awk -v t="$(value cpu_seconds)" -v p="$(value process_cpu_seconds)" 'BEGIN { exit !(t > 0 && p >= t * 0.999) }' ||
    { echo "implausible CPU times: thread $(value cpu_seconds), process $(value process_cpu_seconds)"; exit 1; }
[ "$(value instances)" = 1 ] || { echo "expected one instance of a stereo plug-in"; exit 1; }

[ "$(sox --i -s out.wav)" = "$(sox --i -s in.wav)" ] || { echo "the output's length differs from the input's"; exit 1; }
largest=$(sox -m -v 1 in.wav -v -1 out.wav -t dat - | awk '!/^;/ { for (i = 2; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }')
awk -v d="$largest" 'BEGIN { exit !(d <= 1.2e-7) }' ||
    { echo "the last pass differs from the input by $largest: the loop did not process every pass"; exit 1; }
echo "the timing loop processed three full passes"
