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
[ "$ports" -eq 89 ] || { echo "expected 89 ports (4 audio, 2 atom, latency, free-wheeling, enabled, 80 parameters), lv2info shows $ports"; echo "$info"; exit 1; }
# Sessions restore control ports by index: the parameters of earlier versions keep theirs (the last
# of them, the mode, at 86), the detector high passes come after them.
symbol_of() {
    echo "$info" | awk -v port="Port $1:" '$1 " " $2 == port { found = 1; next } found && $1 == "Symbol:" { print $2; exit }'
}
for expected in "9 paramBypassGlobal" "86 paramMode" "87 paramMidCompressorHighPass" "88 paramSideCompressorHighPass"; do
    set -- $expected
    [ "$(symbol_of "$1")" = "$2" ] || { echo "port $1 should be $2, lv2info shows '$(symbol_of "$1")'"; echo "$info"; exit 1; }
done
echo "$info" | grep -q "Symbol:[[:space:]]*paramMidEQBand1Freq" || { echo "lv2info shows no port for the parameters"; exit 1; }
echo "lv2ls and lv2info see $uri"
