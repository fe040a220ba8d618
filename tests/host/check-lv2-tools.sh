#!/bin/sh
# The LV2 bundle, found through LV2_PATH, is listed by lv2ls and described by lv2info.
set -eu
lv2_dir=$1
uri=$2
export LV2_PATH="$lv2_dir"

lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }

info=$(lv2info "$uri")
echo "$info" | grep -q "Name:[[:space:]]*Mox Duovex" || { echo "lv2info shows no name"; echo "$info"; exit 1; }
echo "$info" | grep -q "urid#map" || { echo "lv2info shows no required features"; exit 1; }
ports=$(echo "$info" | grep -c "^[[:space:]]*Port [0-9]*:")
[ "$ports" -eq 87 ] || { echo "expected 87 ports (4 audio, 2 atom, latency, free-wheeling, enabled, 78 parameters), lv2info shows $ports"; echo "$info"; exit 1; }
echo "$info" | grep -q "Symbol:[[:space:]]*paramMidEQBand1Freq" || { echo "lv2info shows no port for the parameters"; exit 1; }
echo "lv2ls and lv2info see $uri"
