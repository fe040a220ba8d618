#!/bin/sh
# Batch rendering end to end: files and a folder rendered on two jobs come out bit for bit as single
# renders of the same files; one file that fails (unreadable, missing, cut short) leaves the others
# rendered and the exit status says so; inputs are never overwritten; one progress bar runs over
# the whole batch; the report gives libebur128's figures for known signals, and the clipped and
# non-finite samples, as a table and as CSV.
#
#   check-batch.sh RENDERER SOURCE-DIR
set -eu
. "$(dirname "$0")/check-common.sh"
# The same settings for every render here: a preset with compression and drive, and 4x
# oversampling, so the plug-in has state and latency that a shared or reused instance would spoil.
render() {
    "$renderer" --preset "$source_dir/presets/Drums/Drum Bus Punch.moxp" --set paramOversampling=4x --block 300 "$@"
}

mkdir in more out single
sox -n -r 48000 -c 2 -b 24 in/drums.wav synth 1.5 pinknoise pinknoise gain -8
sox -n -r 44100 -c 1 -b 16 in/voice.aiff synth 1 sine 300-3000 gain -6
sox -n -r 96000 -c 2 -b 24 more/hires.flac synth 0.5 sine 500 sine 7000 gain -3
echo "not audio, and not named like audio" > in/notes.txt

# --- Two jobs equal single renders -------------------------------------------------------------
render --jobs 2 --output-dir out in more/hires.flac > batch.txt || fail "the batch failed: $(cat batch.txt)"
for name in drums.wav voice.aiff hires.flac; do
    source=in/$name
    [ -e "$source" ] || source=more/$name
    render "$source" "single/$name" > /dev/null
    cmp -s "out/$name" "single/$name" || fail "$name from the batch differs from its single render"
done
[ "$(ls out | wc -l)" -eq 3 ] || fail "expected 3 outputs, got: $(ls out)"
grep -q "Rendered 3 of 3 files into $work/out$" batch.txt || fail "no batch summary: $(cat batch.txt)"

# --- Failures ----------------------------------------------------------------------------------
# A file that cannot be read and one that is missing: both named on stderr, the rest rendered.
mkdir mixed out2
cp in/drums.wav mixed/
echo "not audio" > mixed/broken.wav
if render --jobs 2 --output-dir out2 mixed missing.wav > stdout.txt 2> stderr.txt; then
    fail "a batch with failures exited 0"
fi
cmp -s out2/drums.wav single/drums.wav || fail "a failure elsewhere in the batch spoilt drums.wav"
[ "$(wc -l < stderr.txt)" -eq 2 ] || fail "expected two error lines, got: $(cat stderr.txt)"
grep -q "broken.wav: not a WAV, AIFF, FLAC or Ogg Vorbis file" stderr.txt || fail "broken.wav not reported"
grep -q "cannot find input file $work/missing.wav" stderr.txt || fail "missing.wav not reported"
grep -q "Rendered 1 of 3 files into $work/out2; 2 failed" stdout.txt || fail "no failure count: $(cat stdout.txt)"
[ ! -e out2/broken.wav ] || fail "an output was written for an unreadable input"

# Files cut short (a WAV, and a FLAC, found out on the job's own thread) fail as files of their own
# and leave no output; the others are rendered.
mkdir cut out-cut
cp in/drums.wav cut/
# 1000 of its 72000 stereo 24-bit frames are left after the header.
header=$(($(wc -c < in/drums.wav) - 72000 * 6))
head -c $((header + 1000 * 6)) in/drums.wav > cut/short.wav
head -c $(($(wc -c < more/hires.flac) / 2)) more/hires.flac > cut/half.flac
if render --jobs 2 --output-dir out-cut cut > stdout.txt 2> stderr.txt; then
    fail "a batch with a file cut short exited 0"
fi
grep -q "cut/short.wav is cut short: it holds 1000 of the 72000 samples its header promises" stderr.txt ||
    fail "the file cut short is not reported: $(cat stderr.txt)"
grep -q "cut/half.flac is cut short: it holds [0-9]* of the 48000 samples its header promises" stderr.txt ||
    fail "the FLAC file cut short is not reported: $(cat stderr.txt)"
grep -q "Rendered 1 of 3 files into $work/out-cut; 2 failed" stdout.txt || fail "no failure count: $(cat stdout.txt)"
[ "$(ls -A out-cut)" = drums.wav ] || fail "expected only drums.wav in the output folder, got: $(ls -A out-cut)"

# Inputs are never overwritten: not by rendering into their own folder, not through a hard link,
# not by another input's output; two inputs of one name cannot share an output either.
mkdir linked same-name
ln in/drums.wav linked/drums.wav
cp more/hires.flac same-name/voice.aiff.flac
cp in/voice.aiff same-name/voice.aiff
before=$(md5sum in/drums.wav in/voice.aiff)
while IFS='|' read -r arguments message; do
    eval "set -- $arguments"
    if render --jobs 2 "$@" > stdout.txt 2> stderr.txt; then
        fail "accepted: $arguments"
        continue
    fi
    grep -qF -- "$message" stderr.txt || fail "$arguments: expected \"$message\", got: $(cat stderr.txt)"
done <<'CASES'
--output-dir in in/drums.wav|refusing to overwrite the input
--output-dir linked in/drums.wav|refusing to overwrite the input
--output-dir out in/drums.wav out/drums.wav|refusing to overwrite the input
--output-dir out in/voice.aiff same-name/voice.aiff|would both be written to
--output-dir nowhere in/drums.wav|the output folder
--output-dir out empty-folder-that-is-missing|cannot find input file
--output-dir out|needs at least one INPUT
--output-dir out --jobs 0 in|bad number of jobs
in/drums.wav in/voice.aiff out/x.wav|several inputs need --output-dir
in/drums.wav out/x.wav --csv in/drums.wav|refusing to overwrite the input
in/drums.wav out/x.wav --csv nowhere/report.csv|the folder for the CSV report
in/drums.wav out/x.wav --csv out|is a folder; name a CSV file
CASES
[ "$(md5sum in/drums.wav in/voice.aiff)" = "$before" ] || fail "an input was changed"
[ linked/drums.wav -ef in/drums.wav ] || fail "the hard link was replaced"
if "$renderer" --output-dir out --jobs x in > /dev/null 2>&1; then status=0; else status=$?; fi
[ "$status" -eq 2 ] || fail "--jobs x: exit status $status, expected 2 (a malformed command line)"

# A report that cannot be written (no one creates files in /proc, not even root) fails the run, but
# every file was rendered and the summary counts them so.
if render --jobs 2 --output-dir out --csv /proc/moxduovex-report.csv in > stdout.txt 2> stderr.txt; then
    fail "a batch whose CSV report could not be written exited 0"
fi
grep -q "cannot write /proc/moxduovex-report.csv" stderr.txt || fail "unwritable CSV not reported: $(cat stderr.txt)"
grep -q "Rendered 2 of 2 files into $work/out$" stdout.txt || fail "unwritable CSV miscounted: $(cat stdout.txt)"

# --- One progress bar ----------------------------------------------------------------------------
# Drawn on a terminal only; over two files on one job its percentage never falls back, as a bar per
# file would, and it reaches 100 %.
mkdir long out3
sox -n -r 48000 -c 2 -b 16 long/a.wav synth 6 sine 440 gain -10
sox -n -r 48000 -c 2 -b 16 long/b.wav synth 6 sine 660 gain -10
script -qec "'$renderer' --jobs 1 --output-dir out3 long" /dev/null > terminal.txt
percentages=$(tr '\r' '\n' < terminal.txt | sed -n 's/^Rendering \[[#.]*\] *\([0-9]*\)%.*/\1/p')
[ -n "$percentages" ] || fail "no progress bar on a terminal: $(cat terminal.txt)"
echo "$percentages" | awk 'NR > 1 && $1 < last { bad = 1 } { last = $1 } END { exit bad || last != 100 }' ||
    fail "the progress bar is not one bar from 0 to 100 %: $(echo $percentages)"
"$renderer" --jobs 1 --output-dir out3 long 2> no-terminal.txt > /dev/null
[ ! -s no-terminal.txt ] || fail "a progress bar was drawn into a file: $(cat no-terminal.txt)"

# --- The report ------------------------------------------------------------------------------------
# A 1 kHz sine at -23 dBFS in both channels is -23 LUFS (EBU Tech 3341), its sample and true peaks
# -23 dB; bypassed, the output measures the same. Silence has no peak and no loudness. A
# floating-point input beyond full scale is clipped in the 24-bit output, and an input with a NaN
# is marked: both as counts in columns after the levels, the same counts as on stderr.
mkdir report out4
sox -D -n -r 48000 -c 2 -b 24 report/sine.wav synth 3 sine 1000 gain -23
sox -D -n -r 44100 -c 1 -b 16 report/silence.wav trim 0 1
"$renderer" report/sine.wav report/loud.wav --bits 32 --set paramMidOutGain=+24dB --set paramSideOutGain=+24dB > /dev/null
sox -n -r 48000 -c 1 -e floating-point -b 32 report/nan.wav synth 1 sine 500 gain -10
printf '\000\000\300\177' | dd of=report/nan.wav bs=1 seek=$(($(wc -c < report/nan.wav) - 4 * 1000)) conv=notrunc 2> /dev/null
echo "not audio" > report/zz-broken.wav
"$renderer" --set paramBypassGlobal=1 --bits 24 --jobs 2 --output-dir out4 --report --csv report.csv report \
    > table.txt 2> stderr.txt && fail "the report run with a broken file exited 0"
row() { awk -v f="$1" '$1 == f { $1 = ""; print substr($0, 2) }' table.txt; }
[ "$(row sine.wav)" = "-23.0 -23.0 -23.0 -23.0 -23.0 -23.0 0 0" ] || fail "sine.wav: $(row sine.wav)"
[ "$(row silence.wav)" = "-inf -inf -inf -inf -inf -inf 0 0" ] || fail "silence.wav: $(row silence.wav)"
row zz-broken.wav | grep -q "^failed: cannot read" || fail "zz-broken.wav: $(row zz-broken.wav)"
grep -q "^file  *in peak  *in true peak  *in loudness  *out peak  *out true peak  *out loudness  *clipped  *not finite$" table.txt ||
    fail "no table header: $(cat table.txt)"
clipped=$(sed -n 's|.*out4/loud.wav: \([0-9]*\) of 288000 samples clipped at the full scale of a 24-bit file (the render peaks at +\([0-9.]*\) dBFS).*|\1 \2|p' stderr.txt)
[ -n "$clipped" ] && [ "${clipped% *}" -gt 1000 ] || fail "loud.wav: clipping not reported: $(cat stderr.txt)"
[ "$(row loud.wav | awk '{ print $4, $7 }')" = "0.0 ${clipped% *}" ] || fail "loud.wav: $(row loud.wav)"
[ "$(row nan.wav | awk '{ print $7, $8 }')" = "0 1" ] || fail "nan.wav: $(row nan.wav)"

[ "$(wc -l < report.csv)" -eq 6 ] || fail "expected a header and 5 rows in the CSV: $(cat report.csv)"
head -n 1 report.csv | grep -qx "input,output,status,input_sample_peak_dbfs,input_true_peak_dbtp,input_loudness_lufs,output_sample_peak_dbfs,output_true_peak_dbtp,output_loudness_lufs,error,clipped_samples,output_peak_before_clipping_dbfs,non_finite_input_samples,muted_blocks" ||
    fail "unexpected CSV header: $(head -n 1 report.csv)"
grep -qx "$work/report/sine.wav,$work/out4/sine.wav,rendered,-23.0,-23.0,-23.0,-23.0,-23.0,-23.0,,0,-23.0,0,0" report.csv ||
    fail "unexpected CSV row for sine.wav: $(grep sine report.csv)"
grep -qx "$work/report/loud.wav,$work/out4/loud.wav,rendered,[^,]*,[^,]*,[^,]*,0.0,[^,]*,[^,]*,,${clipped% *},${clipped#* },0,0" report.csv ||
    fail "unexpected CSV row for loud.wav ($clipped): $(grep loud report.csv)"
grep -qx "$work/report/nan.wav,$work/out4/nan.wav,rendered,.*,,0,[^,]*,1,[1-9][0-9]*" report.csv ||
    fail "unexpected CSV row for nan.wav: $(grep nan report.csv)"
grep -q "^$work/report/zz-broken.wav,$work/out4/zz-broken.wav,failed,,,,,,,\"cannot read .*, AIFF, .*\",,,,$" report.csv ||
    fail "unexpected CSV row for zz-broken.wav: $(grep broken report.csv)"

finish "batch rendering"
