#!/bin/sh
# CPU cost of Mox Duovex's LV2 against peer LV2 plug-ins from Debian, on the same 60 s stereo
# 48 kHz pink-noise file at block 256, with comparable settings:
#   EQ: 4 active bands per channel - high pass 30 Hz, low shelf 120 Hz +3 dB, peak 1 kHz -4 dB
#       Q 1, high shelf 8 kHz +2 dB;
#   compressor: threshold -24 dB, ratio 4, attack 10 ms, release 100 ms, knee 6 dB, makeup +6 dB.
# Every configuration runs once per round, rounds alternate, and the table shows medians of the
# CPU time of the whole host process over the processing loop (so threads a plug-in runs beside
# the audio thread count too), and of the audio thread's own share.
#
#   scripts/benchmark-peers.sh [ROUNDS]      (default 7; prints a Markdown table)
#
# Installs the peers (lsp-plugins-lv2 calf-plugins x42-plugins zam-plugins) with apt-get first.
set -eu
cd "$(dirname "$0")/.."
rounds=${1:-7}
block=256

peers="lsp-plugins-lv2 calf-plugins x42-plugins zam-plugins"
missing=""
for package in $peers; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    echo "Installing the peer plug-ins:$missing" >&2
    $sudo apt-get update >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing >&2
fi

export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --target MoxDuovex_LV2 moxduovex-lv2-host > /dev/null

host="$(pwd)/build/tools/lv2-host/moxduovex-lv2-host"
bundle="$(pwd)/build/MoxDuovex_artefacts/Release/LV2/Mox Duovex.lv2"
ours="https://vantorel.com/plugins/mox-duovex"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Our plug-in creates its preset folder when it starts; keep that out of the user's data.
export HOME="$work" XDG_DATA_HOME="$work/share"
sox -n -r 48000 -c 2 -b 24 "$work/pink.wav" synth 60 pinknoise gain -6 2> /dev/null

# Our Freq parameters are positions on the 20 Hz - 20 kHz log axis; the threshold counts dB below 0.
position() { awk -v f="$1" 'BEGIN { printf "%.6f", log(f / 20) / log(1000) }'; }
gain() { awk -v db="$1" 'BEGIN { printf "%.6f", exp(db / 20 * log(10)) }'; }

our_eq=""
our_compressor=""
for channel in Mid Side; do
    b="param${channel}EQBand"
    our_eq="$our_eq ${b}1Type=0 ${b}1Freq=$(position 30) ${b}1Q=0.707"
    our_eq="$our_eq ${b}2Type=1 ${b}2Freq=$(position 120) ${b}2Gain=3"
    our_eq="$our_eq ${b}3Type=2 ${b}3Freq=$(position 1000) ${b}3Q=1 ${b}3Gain=-4"
    our_eq="$our_eq ${b}4Type=3 ${b}4Freq=$(position 8000) ${b}4Gain=2"
    c="param${channel}Compressor"
    our_compressor="$our_compressor ${c}Threshold=24 ${c}Ratio=4 ${c}Attack=10 ${c}Release=100 ${c}Knee=6 ${c}Makeup=6 ${c}Mix=100"
done
# Left and right as the peers process them; the drive stage is always in the path, at 1x here.
our_base="paramMode=1 paramOversampling=0"
no_eq="paramBypassMidEQ=1 paramBypassSideEQ=1"
no_compressor="paramBypassMidCompressor=1 paramBypassSideCompressor=1"
drive="paramMidDrive=5 paramSideDrive=5"

lsp_eq="mode=0 fft=0"
for s in m s; do
    lsp_eq="$lsp_eq ft${s}_0=2 f${s}_0=30 q${s}_0=0.707"
    lsp_eq="$lsp_eq ft${s}_1=5 f${s}_1=120 g${s}_1=$(gain 3) q${s}_1=0.707"
    lsp_eq="$lsp_eq ft${s}_2=1 f${s}_2=1000 g${s}_2=$(gain -4) q${s}_2=1"
    lsp_eq="$lsp_eq ft${s}_3=3 f${s}_3=8000 g${s}_3=$(gain 2) q${s}_3=0.707"
done
lsp_compressor=""
for s in m s; do
    lsp_compressor="$lsp_compressor cm_$s=0 scm_$s=0 al_$s=$(gain -24) cr_$s=4 at_$s=10 rt_$s=100 kn_$s=$(gain -6) mk_$s=$(gain 6)"
done
calf_eq="hp_active=1 hp_freq=30 hp_mode=0 hp_q=0.707 ls_active=1 ls_freq=120 ls_level=$(gain 3)"
calf_eq="$calf_eq p1_active=1 p1_freq=1000 p1_level=$(gain -4) p1_q=1 hs_active=1 hs_freq=8000 hs_level=$(gain 2)"
calf_compressor="threshold=$(gain -24) ratio=4 attack=10 release=100 knee=$(gain 6) makeup=$(gain 6) detection=1 mix=1"
# ZamEQ2 has no high pass: its second peak stands in at 30 Hz. Q 1 is 1.39 octaves.
zam_eq="boostl=3 fl=120 boost1=-4 f1=1000 bw1=1.39 boost2=-1 f2=30 bw2=1 boosth=2 fh=8000"
zam_compressor="att=10 rel=100 kn=6 rat=4 thr=-24 mak=6"
# LSP's stereo limiter, the oversampled processor to compare our drive stage with: at 1x, and at
# its 8x ("Full x8 (2L)"), working 6 dB down.
lsp_limiter="th=$(gain -6) boost=0 dith=0"
x42_eq="HighPass=1 HPfreq=30 HPQ=0.7 LowPass=0 LSsec=1 LSfreq=120 LSgain=3 sec1=0 sec2=0"
x42_eq="$x42_eq sec3=1 freq3=1000 gain3=-4 q3=1 sec4=0 HSsec=1 HSfreq=8000 HSgain=2"

# name|group|uri|settings; group is eq, compressor, strip, saturator or limiter.
configurations="ours-eq|eq|ours|$our_base $our_eq $no_compressor
lsp-eq|eq|http://lsp-plug.in/plugins/lv2/para_equalizer_x16_ms|$lsp_eq
calf-eq|eq|http://calf.sourceforge.net/plugins/Equalizer8Band|$calf_eq
zam-eq|eq|urn:zamaudio:ZamEQ2|$zam_eq
x42-eq|eq|http://gareus.org/oss/lv2/fil4#stereo|$x42_eq
ours-compressor|compressor|ours|$our_base $our_compressor $no_eq
lsp-compressor|compressor|http://lsp-plug.in/plugins/lv2/compressor_ms|$lsp_compressor
calf-compressor|compressor|http://calf.sourceforge.net/plugins/Compressor|$calf_compressor
zam-compressor|compressor|urn:zamaudio:ZamCompX2|$zam_compressor
ours-strip|strip|ours|$our_base $our_eq $our_compressor
ours-bypassed|strip|ours|$our_base $no_eq $no_compressor
ours-saturator-1x|saturator|ours|$our_base $no_eq $no_compressor $drive
ours-saturator-16x|saturator|ours|paramMode=1 paramOversampling=4 $no_eq $no_compressor $drive
lsp-limiter-1x|limiter|http://lsp-plug.in/plugins/lv2/limiter_stereo|$lsp_limiter ovs=0
lsp-limiter-8x|limiter|http://lsp-plug.in/plugins/lv2/limiter_stereo|$lsp_limiter ovs=19"

run_once() {
    name=$1 uri=$2 settings=$3
    set --
    for assignment in $settings; do set -- "$@" --set "$assignment"; done
    if [ "$uri" = ours ]; then set -- "$@" --bundle "$bundle"; uri=$ours; fi
    "$host" --block "$block" --time "$@" "$uri" "$work/pink.wav" "$work/out-$name.wav" |
        awk '/^audio_seconds/ { for (i = 1; i < NF; i++) { if ($i == "process_cpu_seconds") p = $(i + 1); if ($i == "cpu_seconds") t = $(i + 1) } print p, t }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
round=1
while [ "$round" -le "$rounds" ]; do
    echo "$configurations" | while IFS='|' read -r name group uri settings; do
        seconds=$(run_once "$name" "$uri" "$settings")
        [ -n "$seconds" ] || { echo "$name did not run" >&2; exit 1; }
        echo "$name $seconds" >> "$work/times"
    done
    echo "round $round of $rounds done" >&2
    round=$((round + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

median() { # name, column (2: process, 3: audio thread)
    awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$work/times" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
for name in $(echo "$configurations" | cut -d'|' -f1); do
    echo "$name $(median "$name" 2) $(median "$name" 3)"
done > "$work/medians"
m() { awk -v n="$1" '$1 == n { print $2 }' "$work/medians"; }
audio_thread() { awk -v n="$1" '$1 == n { print $3 }' "$work/medians"; }

cheapest() { grep "^[a-z0-9]*-$1 " "$work/medians" | grep -v "^ours" | sort -g -k2 | head -1; }
cheapest_eq=$(cheapest eq)
cheapest_compressor=$(cheapest compressor)
sum_of() { awk -v a="$(echo "$cheapest_eq" | cut -d' ' -f"$1")" -v b="$(echo "$cheapest_compressor" | cut -d' ' -f"$1")" 'BEGIN { print a + b }'; }
echo "peer-sum $(sum_of 2) $(sum_of 3)" >> "$work/medians"

row() { # label, configuration, our configuration to compare with it (or nothing)
    awk -v label="$1" -v s="$(m "$2")" -v t="$(audio_thread "$2")" -v os="$(m "${3:-none}")" \
        -v ot="$(audio_thread "${3:-none}")" 'BEGIN {
        ratios = os == "" ? "| | |" : sprintf ("| %.2f | %.2f |", os / s, ot / t)
        printf "| %s | %.3f | %.3f | %.2f %% %s\n", label, s, t, s / 60 * 100, ratios }'
}

cat <<EOF
| configuration (60 s stereo, 48 kHz, block $block) | CPU s, median of $rounds | audio thread only | of one core | ours / this | ours / this, audio threads |
|---|---|---|---|---|---|
EOF
row "**Mox Duovex, EQ alone**" ours-eq ""
row "LSP Parametric Equalizer x16 MidSide (IIR)" lsp-eq ours-eq
row "Calf Equalizer 8 Band" calf-eq ours-eq
row "ZamEQ2 (mono: two instances)" zam-eq ours-eq
row "x42 fil4 stereo" x42-eq ours-eq
row "**Mox Duovex, compressor alone**" ours-compressor ""
row "LSP Compressor MidSide" lsp-compressor ours-compressor
row "Calf Compressor" calf-compressor ours-compressor
row "ZamCompX2" zam-compressor ours-compressor
row "**Mox Duovex, whole strip** (EQ, compressor, drive at 1x)" ours-strip ""
row "cheapest peer EQ + compressor ($(echo "$cheapest_eq" | cut -d' ' -f1) + $(echo "$cheapest_compressor" | cut -d' ' -f1)), against the whole strip" \
    peer-sum ours-strip
row "the same pair, against every section of ours bypassed (the chain's fixed cost)" peer-sum ours-bypassed
row "LSP Limiter Stereo at 1x, against our saturator alone at 1x (drive 5)" lsp-limiter-1x ours-saturator-1x
row "LSP Limiter Stereo at 8x (Full x8 2L), against our saturator alone at 16x (drive 5)" lsp-limiter-8x \
    ours-saturator-16x
row "Mox Duovex, every section bypassed" ours-bypassed ""
row "Mox Duovex, saturator alone at 1x (drive 5)" ours-saturator-1x ""
row "Mox Duovex, saturator alone at 16x (drive 5)" ours-saturator-16x ""
