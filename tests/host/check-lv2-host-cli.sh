#!/bin/sh
# The command-line LV2 host runs a WAV file through the bundle, with the global bypass set so
# that the output must equal the input once the bypass crossfade is over.
set -eu
host=$1
bundle=$2
uri=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_DATA_HOME="$work/share"

sox -n -r 48000 -c 2 -b 24 "$work/in.wav" synth 0.5 sine 440 sine 660 gain -6
"$host" --bundle "$bundle" --block 300 --set paramBypassGlobal=1 "$uri" "$work/in.wav" "$work/out.wav"

# Skip the 25 ms crossfade, then compare.
sox "$work/in.wav" "$work/in-tail.wav" trim 0.05
sox "$work/out.wav" "$work/out-tail.wav" trim 0.05
difference=$(sox -m -v 1 "$work/in-tail.wav" -v -1 "$work/out-tail.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
echo "largest difference after the crossfade: $difference"
awk -v d="$difference" 'BEGIN { exit !(d < 0.0001) }'

# A bad parameter name is refused with a clear message and a non-zero exit.
if "$host" --bundle "$bundle" --set paramNoSuchThing=1 "$uri" "$work/in.wav" "$work/bad.wav" 2> "$work/err.txt"; then
    echo "an unknown parameter was accepted"; exit 1
fi
grep -q "no parameter or control port paramNoSuchThing" "$work/err.txt"
