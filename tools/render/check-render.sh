#!/bin/sh
# The renderer end to end: exact and neutral round trips, latency compensation at 16x, --set with
# the parameters' own value texts, presets and state chunks, the shipped factory presets, the
# refusals, damaged input and clipped output.
#
#   check-render.sh RENDERER SOURCE-DIR
set -eu
. "$(dirname "$0")/check-common.sh"
render() { "$renderer" "$@" > /dev/null; }

# Largest absolute sample difference between two files, any format sox reads, and the RMS of the
# difference.
max_difference() { sox -m -v 1 "$1" -v -1 "$2" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'; }
rms_difference() { sox -m -v 1 "$1" -v -1 "$2" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
rms_of() { sox "$1" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
# Same samples, bit for bit, whatever the headers say (sox and the renderer write different ones).
same_samples() {
    sox "$1" -t f32 a.f32 && sox "$2" -t f32 b.f32 && cmp -s a.f32 b.f32
}
# Index of the sample with the largest magnitude in the first channel.
peak_index() { sox "$1" -t dat - 2>/dev/null | awk '!/^;/ { v = $2 < 0 ? -$2 : $2; if (v > m) { m = v; i = n } n++ } END { print i }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
info() { sox --i "$@" 2>/dev/null; }
samples_of() { info -s "$1"; }

sox -n -r 48000 -c 2 -b 24 tones.wav synth 1 sine 440 sine 3000 gain -1
sox -n -r 48000 -c 2 -b 24 noise.wav synth 1 pinknoise pinknoise gain -10

# --- Round trips -------------------------------------------------------------------------------
# Global bypass set before preparing is in place from the first sample: every sample comes back
# exactly, so the file is byte for byte the input (24-bit integers survive the float path).
render tones.wav bypassed.wav --block 100 --set paramBypassGlobal=Bypassed
same_samples tones.wav bypassed.wav || fail "a bypassed render does not give back its input"

# The same for mono, other rates and other formats: layout, rate and depth follow the input.
sox -n -r 44100 -c 1 -b 16 mono.aiff synth 0.5 sine 1000 gain -3
sox -n -r 96000 -c 2 -b 24 hires.flac synth 0.5 sine 500 sine 7000 gain -3
sox -n -r 48000 -c 2 -e floating-point -b 32 float.wav synth 0.5 sine 300 sine 900 gain -1
for case in "mono.aiff out-mono.aiff 1 44100 16" "hires.flac out-hires.flac 2 96000 24" \
            "float.wav out-float.wav 2 48000 32"; do
    set -- $case
    render "$1" "$2" --set paramBypassGlobal=1
    [ "$(info -c "$2")" = "$3" ] || fail "$2: $(info -c "$2") channels, expected $3"
    [ "$(info -r "$2")" = "$4" ] || fail "$2: rate $(info -r "$2"), expected $4"
    [ "$(info -b "$2")" = "$5" ] || fail "$2: $(info -b "$2") bits, expected $5"
    [ "$(samples_of "$2")" = "$(samples_of "$1")" ] || fail "$2: length differs from $1"
    same_samples "$1" "$2" || fail "$2: bypassed samples differ from $1"
done

render tones.wav sixteen.wav --bits 16 --set paramBypassGlobal=1
[ "$(info -b sixteen.wav)" = 16 ] || fail "--bits 16 wrote $(info -b sixteen.wav) bits"

# A neutral strip (the defaults) changes only what the drive stage's fixed filters do: the
# difference stays far below the signal. A misalignment of one sample would not (about -8 dB at
# 3 kHz).
render tones.wav neutral.wav
difference=$(rms_difference tones.wav neutral.wav)
below "$difference" "$(awk -v r="$(rms_of tones.wav)" 'BEGIN { print r * 0.056 }')" ||
    fail "a neutral strip changes the signal too much (difference RMS $difference, limit -25 dB)"

# --- Latency at 16x ----------------------------------------------------------------------------
# An impulse comes out where it went in, whatever the block size, and the output has the
# input's length (or the requested tail more).
awk 'BEGIN { print "; Sample Rate 48000"; print "; Channels 2"; for (i = 0; i < 4800; i++) printf "%.8f %s %s\n", i / 48000, (i == 1000 ? "0.5" : "0"), (i == 1000 ? "0.5" : "0") }' > impulse.dat
sox impulse.dat -b 24 impulse.wav
for block in 37 512 8192; do
    summary=$("$renderer" impulse.wav impulse-16x.wav --block "$block" --set paramOversampling=16x)
    echo "$summary" | grep -q "oversampling 16x, latency [1-9][0-9]* samples compensated" ||
        fail "block $block: unexpected summary: $summary"
    peak=$(peak_index impulse-16x.wav)
    [ "$peak" -ge 999 ] && [ "$peak" -le 1001 ] || fail "block $block: the impulse came out at $peak, not at 1000"
    [ "$(samples_of impulse-16x.wav)" = 4800 ] || fail "block $block: $(samples_of impulse-16x.wav) samples, not 4800"
done
render impulse.wav impulse-tail.wav --set paramOversampling=16x --tail 0.01
[ "$(samples_of impulse-tail.wav)" = 5280 ] || fail "--tail 0.01 gave $(samples_of impulse-tail.wav) samples, not 5280"

# Offline quality "Best" renders at 16x because the renderer renders as a host does offline.
render noise.wav best.wav --set paramOfflineQuality=Best --set paramMidDrive=6
render noise.wav explicit-16x.wav --set paramOversampling=16x --set paramMidDrive=6
cmp -s best.wav explicit-16x.wav || fail "offline quality Best does not render as 16x"

# --- --set -------------------------------------------------------------------------------------
# Each text reaches the parameter through its own conversion; the saved state shows the value (the
# first of its id: the A/B slot that is not active follows with its own).
state_value() {
    tail -c +9 "$1" | tr -d '\000' | tr '<' '\n' | awk -v id="$2" -F'"' '$0 ~ "id=\"" id "\"" { print $4; exit }'
}
while IFS='|' read -r id text expected; do
    render --set "$id=$text" --save-state set.state
    actual=$(state_value set.state "$id")
    awk -v a="$actual" -v e="$expected" 'BEGIN { d = a - e; exit !(a != "" && d < 1e-4 && d > -1e-4) }' ||
        fail "--set $id=$text gave ${actual:-nothing}, expected $expected"
done <<'CASES'
paramMidInGain|-3dB|-3
paramMidInGain|-3|-3
paramSideOutGain|+2.5 dB|2.5
paramMidEQBand2Gain|-4.25db|-4.25
paramMidEQBand2Freq|2.5kHz|0.69897
paramMidEQBand2Freq|2500|0.69897
paramMidEQBand2Freq|2500hz|0.69897
paramMidEQBand2Freq|50kHz|1
paramMidEQBand1Type|high pass|0
paramMidEQBand1Type|4|4
paramMidEQBand3Q|1.5|1.5
paramMidPan|30%L|-30
paramSidePan|-30|-30
paramLeftPan|30%L|-65
paramRightPan|0%|50
paramMidCompressorThreshold|-24dB|24
paramMidCompressorThreshold|24|24
paramMidCompressorRatio|4:1|4
paramMidCompressorAttack|10ms|10
paramSideCompressorMix|50%|50
paramMidDrive|2.5|2.5
paramOversampling|16x|4
paramOversampling|2|2
paramMode|l-r|1
paramBypassGlobal|bypassed|1
paramMidCompressorHighPass|150|150
paramSideCompressorHighPass|0.2kHz|200
paramSideCompressorHighPass|off|20
CASES

# A value set before rendering is there from the first sample, not reached by a glide: -6 dB out
# on both channels of a neutral strip is the neutral render at half the level throughout.
render tones.wav quieter.wav --bits 32 --set paramMidOutGain=-6.0206dB --set paramSideOutGain=-6.0206
render tones.wav neutral-float.wav --bits 32
sox -D -v 0.5 neutral-float.wav halved.wav
below "$(max_difference quieter.wav halved.wav)" 0.00001 || fail "an output gain set before rendering glides in"

# --- Presets and state chunks ------------------------------------------------------------------
# The shipped presets are exactly what the processor writes for their recipes, folder by folder,
# and every recipe's preset is shipped.
"$source_dir/scripts/make-presets.sh" "$renderer" "$work/presets" > /dev/null
(cd "$source_dir/presets" && find . -name '*.moxp' | sort) > shipped.txt
(cd "$work/presets" && find . -name '*.moxp' | sort) > recipes.txt
cmp -s shipped.txt recipes.txt || fail "the shipped presets are not those of the recipes: $(diff shipped.txt recipes.txt | tr '\n' ' ')"
while IFS= read -r preset; do
    cmp -s "$source_dir/presets/$preset" "$work/presets/$preset" ||
        fail "$preset differs from what its recipe in scripts/make-presets.sh writes"
done < shipped.txt
[ "$(wc -l < shipped.txt)" -ge 24 ] || fail "expected at least 24 factory presets, found $(wc -l < shipped.txt)"

# Loading a preset applies all of it: saved again under the same name it is the same file, but for
# the comment on its purpose, which only the recipes write.
mkdir -p again
shipped="$source_dir/presets/Drums/Drum Bus Punch.moxp"
render --preset "$shipped" --save-preset "again/Drum Bus Punch.moxp" --save-state punch.state
grep -v '^<!-- ' "$shipped" | cmp -s - "again/Drum Bus Punch.moxp" || fail "a loaded preset does not save back identically"

# A preset changes the sound, and restoring the state saved after loading it sounds the same.
render tones.wav punch.wav --preset "$shipped"
render tones.wav punch-from-state.wav --state punch.state
cmp -s punch.wav punch-from-state.wav || fail "a restored state chunk renders differently from its preset"
below 0.05 "$(max_difference neutral.wav punch.wav)" || fail "the preset made no audible difference"

# --set applies after the preset.
render --preset "$shipped" --set paramMidDrive=7 --save-state override.state
[ "$(state_value override.state paramMidDrive)" = 7.0 ] || fail "--set does not override the preset"

# --- Refusals ----------------------------------------------------------------------------------
# One line on stderr that names the problem, a non-zero exit, no output, the input untouched.
echo "not audio" > text.wav
sox -n -r 48000 -c 4 -b 16 quad.wav synth 0.1 sine 440
ln -s tones.wav link-to-tones.wav
ln tones.wav hard-link-to-tones.wav
mkdir sub
before=$(md5sum tones.wav)
while IFS='|' read -r arguments message; do
    rm -f out.wav
    eval "set -- $arguments"
    if "$renderer" "$@" > stdout.txt 2> stderr.txt; then
        fail "accepted: $arguments"
        continue
    fi
    [ "$(wc -l < stderr.txt)" -eq 1 ] || fail "$arguments: expected one line on stderr, got: $(cat stderr.txt)"
    grep -qF -- "$message" stderr.txt || fail "$arguments: expected \"$message\", got: $(cat stderr.txt)"
    [ ! -e out.wav ] || fail "$arguments: an output was written"
done <<'CASES'
missing.wav out.wav|cannot find input file
text.wav out.wav|not a WAV, AIFF, FLAC or Ogg Vorbis file
quad.wav out.wav|only mono and stereo
sub out.wav|is a folder
tones.wav tones.wav|refusing to overwrite the input
tones.wav ./sub/../tones.wav|refusing to overwrite the input
tones.wav link-to-tones.wav|refusing to overwrite the input
hard-link-to-tones.wav tones.wav|refusing to overwrite the input
tones.wav out.wav --save-state tones.wav|refusing to overwrite the input
tones.wav out.xyz|cannot write ".xyz" files
tones.wav nowhere/out.wav|does not exist
tones.wav out.flac --bits 32|cannot have 32 bits
tones.wav out.wav --set paramNoSuchThing=1|unknown parameter "paramNoSuchThing"
tones.wav out.wav --set parammidingain=1|did you mean paramMidInGain?
tones.wav out.wav --set paramMidInGain=loud|bad value "loud" for paramMidInGain
tones.wav out.wav --set paramMidInGain=30dB|bad value "30dB" for paramMidInGain (expected a value from -24.0dB to 24.0dB)
tones.wav out.wav --set paramMidInGain=-3dBFS|bad value "-3dBFS"
tones.wav out.wav --set paramMidEQBand1Freq=2.5k|bad value "2.5k"
tones.wav out.wav --set paramMidEQBand1Q=|bad value ""
tones.wav out.wav --set paramMidPan=-30%L|bad value "-30%L"
tones.wav out.wav --set paramMidCompressorThreshold=-75dB|bad value "-75dB"
tones.wav out.wav --set paramMidCompressorHighPass=10|bad value "10" for paramMidCompressorHighPass (expected a value from Off to 500.0Hz)
tones.wav out.wav --set paramMode=sideways|bad value "sideways" for paramMode (expected one of M-S, L-R
tones.wav out.wav --set paramOversampling=32x|bad value "32x"
tones.wav out.wav --set paramOversampling=7|bad value "7"
tones.wav out.wav --set paramMidEQBand1Type=Bell|bad value "Bell"
tones.wav out.wav --set paramMidInGain|expected --set ID=VALUE
tones.wav out.wav --preset missing.moxp|cannot find preset
tones.wav out.wav --preset text.wav|is not a Mox Duovex preset
tones.wav out.wav --state text.wav|is not a Mox Duovex state chunk
tones.wav out.wav --block 0|bad block size
tones.wav out.wav --bits 12|cannot have 12 bits
tones.wav out.wav --frobnicate|unknown option --frobnicate
tones.wav|missing OUTPUT
CASES
[ "$(md5sum tones.wav)" = "$before" ] || fail "the input file was changed"
[ "$(readlink link-to-tones.wav)" = tones.wav ] || fail "the symbolic link to the input was replaced"

# --- Damaged input --------------------------------------------------------------------------------
# Each damage is named on stderr with the file. A file cut short (its header promises more samples
# than it holds) would come out padded with silence: it fails, and leaves no output.
awk 'BEGIN { print "; Sample Rate 48000"; print "; Channels 2"; for (i = 0; i < 12000; i++) printf "%.8f %.6f %.6f\n", i / 48000, 0.5 * sin(i / 7), 0.5 * sin(i / 5) }' > tone.dat
sox tone.dat -e floating-point -b 32 damaged.wav
size=$(wc -c < damaged.wav)
data_start=$((size - 12000 * 8))
head -c $((data_start + 1000 * 8)) damaged.wav > short.wav
rm -f out.wav
files_here() { ls -a | grep -vx -e stdout.txt -e stderr.txt; }
files_before=$(files_here)
if "$renderer" short.wav out.wav > stdout.txt 2> stderr.txt; then status=0; else status=$?; fi
[ "$status" -eq 1 ] || fail "a file cut short: exit status $status, expected 1"
grep -qF "$work/short.wav is cut short: it holds 1000 of the 12000 samples its header promises" stderr.txt ||
    fail "a file cut short is not named as such: $(cat stderr.txt)"
[ "$(files_here)" = "$files_before" ] || fail "a file cut short left files behind: $(files_here)"

# Samples that are not numbers (a NaN in the right channel at 0.1 s, an infinity later in the left)
# render, with the blocks the plug-in muted for them counted: they are silent in the output.
put_float() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc 2> /dev/null; }
put_float damaged.wav $((data_start + 4800 * 8 + 4)) '\000\000\300\177'
put_float damaged.wav $((data_start + 9000 * 8)) '\000\000\200\177'
"$renderer" damaged.wav out.wav > stdout.txt 2> stderr.txt || fail "an input with NaN failed to render: $(cat stderr.txt)"
grep -qF "$work/damaged.wav: 2 samples are not finite (NaN or infinite), the first at sample 4800 (0.100 s) in channel 2" \
    stderr.txt || fail "the samples that are not finite are not reported: $(cat stderr.txt)"
grep -qE "$work/damaged.wav: the plug-in muted [0-9]+ blocks of the output after audio that was not finite, the first from sample 4608 \(0\.096 s\)" \
    stderr.txt || fail "the muted blocks are not reported: $(cat stderr.txt)"
[ "$(wc -l < stderr.txt)" -eq 2 ] || fail "expected two lines on stderr, got: $(cat stderr.txt)"

# FLAC gives its total in its header and Ogg Vorbis marks its end: a file cut short, or with a
# frame or page in the middle damaged, fails by name (the framework's readers would give silence
# for the rest), exit status 1, no output. How much of an Ogg Vorbis file is missing cannot be
# known, and the message says so.
sox -n -r 48000 -c 2 -b 16 whole.flac synth 2 pinknoise pinknoise gain -6
sox -n -r 48000 -c 2 whole.ogg synth 2 pinknoise pinknoise gain -6
half() { head -c $(($(wc -c < "$1") / 2)) "$1" > "$2"; }
# A byte in the middle of the file inverted.
spoil() {
    cp "$1" "$2"
    middle=$(($(wc -c < "$1") / 2))
    byte=$(od -An -tu1 -j "$middle" -N1 "$1" | tr -d ' ')
    printf "\\$(printf %o $((byte ^ 255)))" | dd of="$2" bs=1 seek="$middle" conv=notrunc 2> /dev/null
}
half whole.flac cut.flac
half whole.ogg cut.ogg
spoil whole.flac spoilt.flac
spoil whole.ogg spoilt.ogg
while IFS='|' read -r input message; do
    rm -f out.wav
    if "$renderer" "$input" out.wav > stdout.txt 2> stderr.txt; then status=0; else status=$?; fi
    [ "$status" -eq 1 ] || fail "$input: exit status $status, expected 1"
    grep -qE "^moxduovex-render: $work/$input $message" stderr.txt || fail "$input: expected \"$message\", got: $(cat stderr.txt)"
    [ ! -e out.wav ] || fail "$input: an output was written"
done <<'CASES'
cut.flac|is cut short: it holds [0-9]+ of the 96000 samples its header promises$
spoilt.flac|is damaged: (a frame fails its checksum|a frame header is damaged|data that is not a FLAC frame), the first at sample [0-9]+ \([0-9.]+ s\)
cut.ogg|is cut short: it ends without its end-of-stream page, after sample [0-9]+ \([0-9.]+ s\); how much is missing cannot be known
spoilt.ogg|is damaged: pages are missing or fail their checksums, the first after sample [0-9]+
CASES
# Whole files render, also with a 128-byte ID3v1 tag appended after the audio, as some taggers do.
for whole in whole.flac whole.ogg; do
    cp "$whole" "tagged-$whole"
    printf 'TAG%0125d' 0 >> "tagged-$whole"
    for file in "$whole" "tagged-$whole"; do
        "$renderer" "$file" out.wav > /dev/null 2> stderr.txt || fail "$file: $(cat stderr.txt)"
    done
done

# A 64-bit floating-point WAV is read (as the floats the plug-in works in), and one cut short fails.
sox -n -r 48000 -c 2 -e floating-point -b 64 double.wav synth 1 sine 440 sine 3000 gain -1
render double.wav out-double.wav --set paramBypassGlobal=1
[ "$(info -b out-double.wav)" = 32 ] || fail "a 64-bit input rendered to $(info -b out-double.wav) bits, expected 32"
below "$(max_difference double.wav out-double.wav)" 0.0000001 || fail "a 64-bit input does not come back bypassed"
head -c $(($(wc -c < double.wav) - 16 * 24000)) double.wav > double-cut.wav
"$renderer" double-cut.wav out.wav > /dev/null 2> stderr.txt && fail "a 64-bit WAV cut short was rendered"
grep -qF "double-cut.wav is cut short: it holds 24000 of the 48000 samples its header promises" stderr.txt ||
    fail "a 64-bit WAV cut short: $(cat stderr.txt)"

# An integer output clips what goes beyond full scale, and says how much, the peak and the way out;
# the exit status stays 0. Counted against the floating-point render's samples (od reads them;
# sox would clip them on reading).
render tones.wav loud.wav --bits 32 --set paramMidOutGain=+9dB --set paramSideOutGain=+9dB
floats_of() { tail -c $(($(samples_of "$1") * 8)) "$1" | od -An -v -f; }
expected=$(floats_of loud.wav | awk '{ for (i = 1; i <= NF; i++) if ($i > 1 || $i < -1) n++ } END { print n + 0 }')
peak=$(floats_of loud.wav | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { printf "+%.1f", 20 * log(m) / log(10) }')
[ "$expected" -gt 1000 ] || fail "the loud render hardly goes beyond full scale ($expected samples)"
while IFS='|' read -r output arguments kind way; do
    "$renderer" loud.wav "$output" $arguments --set paramBypassGlobal=1 > /dev/null 2> stderr.txt ||
        fail "a clipped render failed: $(cat stderr.txt)"
    grep -qxF "moxduovex-render: $work/$output: $expected of 96000 samples clipped at the full scale of $kind (the render peaks at $peak dBFS); $way floating point, which keeps them" \
        stderr.txt || fail "$output: clipping not reported as expected ($expected, $peak): $(cat stderr.txt)"
done <<CASES
out-24.wav|--bits 24|a 24-bit file|--bits 32 writes
out-16.flac|--bits 16|a 16-bit file|a .wav output with --bits 32 writes
out-clipped.ogg||an Ogg Vorbis file|a .wav output with --bits 32 writes
CASES
"$renderer" loud.wav out-float.wav --set paramBypassGlobal=1 > /dev/null 2> stderr.txt
[ ! -s stderr.txt ] || fail "a floating-point output reported: $(cat stderr.txt)"
# The strip itself driven over full scale into 16 bits, as a user would.
"$renderer" tones.wav out-16.wav --bits 16 --set paramMidInGain=12dB > /dev/null 2> stderr.txt
grep -qE "out-16.wav: [0-9]+ of 96000 samples clipped at the full scale of a 16-bit file \(the render peaks at \+[0-9.]+ dBFS\)" \
    stderr.txt || fail "+12 dB into 16 bits: $(cat stderr.txt)"

# A sound input renders without a word on stderr.
"$renderer" tones.wav out.wav > /dev/null 2> stderr.txt
[ ! -s stderr.txt ] || fail "a sound input gave: $(cat stderr.txt)"

# The demo signal is what the install script renders: stereo, 48 kHz, 8 seconds, not silent.
render --demo-signal demo.wav
[ "$(info -c demo.wav) $(info -r demo.wav) $(samples_of demo.wav)" = "2 48000 384000" ] ||
    fail "unexpected demo signal format"
below 0.05 "$(rms_of demo.wav)" || fail "the demo signal is nearly silent"

finish "renderer"
