#!/bin/sh
# Writes the factory presets in presets/ from their recipes below, through the renderer's
# --save-preset, so that they are exactly what the plug-in's own "Save" writes, with one comment
# added: what the preset is for. They are sorted into folders by use, which the preset menu shows
# as submenus.
#
#   scripts/make-presets.sh [RENDERER [FOLDER]]
#
# RENDERER defaults to build/tools/render/moxduovex-render, FOLDER to presets/. The tests run this
# into a temporary folder and compare the result with the shipped files byte for byte; a test
# renders each preset through the renderer's demo signal and holds it to the loudness change its
# name promises (tests/host/FactoryPresetsTest.cpp, whose table lists every preset).
set -eu
cd "$(dirname "$0")/.."
renderer=${1:-build/tools/render/moxduovex-render}
folder=${2:-presets}
mkdir -p "$folder"

# Constructing the processor creates a preset folder under the data home; keep it out of the
# user's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/share"

# preset FOLDER NAME PURPOSE SETTINGS...: every parameter not named keeps its default. The
# purpose goes into the file as an XML comment after the declaration (the reader skips comments;
# a preset saved again from the plug-in has none), so it must not hold "--".
preset() {
    use=$1 name=$2 purpose=$3
    shift 3
    case "$purpose" in *--*) echo "the purpose of $name holds \"--\"" >&2; exit 1 ;; esac
    mkdir -p "$folder/$use"
    file="$folder/$use/$name.moxp"
    "$renderer" "$@" --save-preset "$scratch/$name.moxp" > /dev/null
    awk -v purpose="$purpose" 'NR == 3 { printf "<!-- %s -->\r\n", purpose } { print }' \
        "$scratch/$name.moxp" > "$file"
}

# Settings many presets share.
all_mid_bands_off="--set paramMidEQBand1Bypass=Bypassed --set paramMidEQBand2Bypass=Bypassed
    --set paramMidEQBand3Bypass=Bypassed --set paramMidEQBand4Bypass=Bypassed"
all_side_bands_off="--set paramSideEQBand1Bypass=Bypassed --set paramSideEQBand2Bypass=Bypassed
    --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed"
compressors_off="--set paramBypassMidCompressor=Bypassed --set paramBypassSideCompressor=Bypassed"

# --- Mix bus -------------------------------------------------------------------------------------

# Mid gets a gentle tilt and slow 2:1 compression, Side loses its lows (a mono bass) and gains
# some air.
preset "Mix Bus" "Mix Bus Glue" \
    "A gentle tilt and slow 2:1 compression on Mid, Side high passed at 120 Hz with some air above 8 kHz." \
    --set paramMode=M-S \
    --set paramMidEQBand1Type="Low Shelf" --set paramMidEQBand1Freq=80Hz --set paramMidEQBand1Gain=1dB \
    --set paramMidEQBand2Type=Peak --set paramMidEQBand2Freq=300Hz --set paramMidEQBand2Q=0.8 --set paramMidEQBand2Gain=-1.5dB \
    --set paramMidEQBand3Type=Peak --set paramMidEQBand3Freq=3kHz --set paramMidEQBand3Q=0.7 --set paramMidEQBand3Gain=1dB \
    --set paramMidEQBand4Type="High Shelf" --set paramMidEQBand4Freq=12kHz --set paramMidEQBand4Gain=1.5dB \
    --set paramSideEQBand1Type="High Pass" --set paramSideEQBand1Freq=120Hz --set paramSideEQBand1Q=0.71 \
    --set paramSideEQBand2Bypass=Bypassed --set paramSideEQBand3Bypass=Bypassed \
    --set paramSideEQBand4Type="High Shelf" --set paramSideEQBand4Freq=8kHz --set paramSideEQBand4Gain=2.5dB \
    --set paramMidCompressorThreshold=-18dB --set paramMidCompressorRatio=2:1 \
    --set paramMidCompressorAttack=30ms --set paramMidCompressorRelease=200ms \
    --set paramMidCompressorKnee=6dB --set paramMidCompressorMakeup=2dB \
    --set paramSideCompressorThreshold=-20dB --set paramSideCompressorRatio=1.5:1 \
    --set paramSideCompressorAttack=30ms --set paramSideCompressorRelease=200ms \
    --set paramSideCompressorKnee=6dB --set paramSideCompressorMakeup=1dB \
    --set paramMidDrive=1 --set paramSideDrive=0.5

# The classic bus compressor move, left and right alike: 2:1 with a slow attack that lets the
# transients through and a release that breathes with the tempo, set for 1 to 2 dB of gain
# reduction on the hits of a mix peaking near -3 dBFS (up to 2.5 dB on the demo signal); the
# detector ignores the bass so the kick does not pump the mix; the makeup gives back what it takes
# on average.
preset "Mix Bus" "Mix Bus Gentle Glue" \
    "2:1 from -16 dB with a 30 ms attack and 300 ms release: 1 to 2 dB of gain reduction on the hits of a mix peaking near -3 dBFS, detector deaf below 90 Hz, makeup matched." \
    --set paramMode=L-R $all_mid_bands_off $all_side_bands_off \
    --set paramMidCompressorThreshold=-16dB --set paramMidCompressorRatio=2:1 \
    --set paramMidCompressorAttack=30ms --set paramMidCompressorRelease=300ms \
    --set paramMidCompressorKnee=6dB --set paramMidCompressorHighPass=90Hz --set paramMidCompressorMakeup=0.8dB \
    --set paramSideCompressorThreshold=-16dB --set paramSideCompressorRatio=2:1 \
    --set paramSideCompressorAttack=30ms --set paramSideCompressorRelease=300ms \
    --set paramSideCompressorKnee=6dB --set paramSideCompressorHighPass=90Hz --set paramSideCompressorMakeup=0.8dB

# Broad shelves that turn the balance around 1 kHz, left and right alike: a mix that sounds thin
# or edgy gets warmer without any band standing out.
preset "Mix Bus" "Mix Bus Warm Tilt" \
    "+1.5 dB low shelf at 150 Hz and -1.5 dB high shelf at 6 kHz, a warmer balance with nothing standing out." \
    --set paramMode=L-R $compressors_off \
    --set paramMidEQBand1Type="Low Shelf" --set paramMidEQBand1Freq=150Hz --set paramMidEQBand1Q=2.8 --set paramMidEQBand1Gain=1.5dB \
    --set paramMidEQBand2Bypass=Bypassed --set paramMidEQBand3Bypass=Bypassed \
    --set paramMidEQBand4Type="High Shelf" --set paramMidEQBand4Freq=6kHz --set paramMidEQBand4Q=2.8 --set paramMidEQBand4Gain=-1.5dB \
    --set paramSideEQBand1Type="Low Shelf" --set paramSideEQBand1Freq=150Hz --set paramSideEQBand1Q=2.8 --set paramSideEQBand1Gain=1.5dB \
    --set paramSideEQBand2Bypass=Bypassed --set paramSideEQBand3Bypass=Bypassed \
    --set paramSideEQBand4Type="High Shelf" --set paramSideEQBand4Freq=6kHz --set paramSideEQBand4Q=2.8 --set paramSideEQBand4Gain=-1.5dB

preset "Mix Bus" "Mix Bus Bright Tilt" \
    "-1.5 dB low shelf at 150 Hz and +1.5 dB high shelf at 6 kHz, a brighter, lighter balance for a dull or heavy mix." \
    --set paramMode=L-R $compressors_off \
    --set paramMidEQBand1Type="Low Shelf" --set paramMidEQBand1Freq=150Hz --set paramMidEQBand1Q=2.8 --set paramMidEQBand1Gain=-1.5dB \
    --set paramMidEQBand2Bypass=Bypassed --set paramMidEQBand3Bypass=Bypassed \
    --set paramMidEQBand4Type="High Shelf" --set paramMidEQBand4Freq=6kHz --set paramMidEQBand4Q=2.8 --set paramMidEQBand4Gain=1.5dB \
    --set paramSideEQBand1Type="Low Shelf" --set paramSideEQBand1Freq=150Hz --set paramSideEQBand1Q=2.8 --set paramSideEQBand1Gain=-1.5dB \
    --set paramSideEQBand2Bypass=Bypassed --set paramSideEQBand3Bypass=Bypassed \
    --set paramSideEQBand4Type="High Shelf" --set paramSideEQBand4Freq=6kHz --set paramSideEQBand4Q=2.8 --set paramSideEQBand4Gain=1.5dB

# Drive on both sides for density and soft peaks, with the low end lifted a little and the very
# top softened as tape does; the drive adds about 2.5 dB, which the output gain takes back.
preset "Mix Bus" "Mix Bus Tape Warmth" \
    "Drive 2 on both sides for density, +1 dB at 80 Hz and -1 dB above 12 kHz as tape would, output 2.5 dB down to keep the level; no compression." \
    --set paramMode=L-R $compressors_off \
    --set paramMidEQBand1Type="Low Shelf" --set paramMidEQBand1Freq=80Hz --set paramMidEQBand1Q=2.8 --set paramMidEQBand1Gain=1dB \
    --set paramMidEQBand2Bypass=Bypassed --set paramMidEQBand3Bypass=Bypassed \
    --set paramMidEQBand4Type="High Shelf" --set paramMidEQBand4Freq=12kHz --set paramMidEQBand4Q=2.8 --set paramMidEQBand4Gain=-1dB \
    --set paramSideEQBand1Type="Low Shelf" --set paramSideEQBand1Freq=80Hz --set paramSideEQBand1Q=2.8 --set paramSideEQBand1Gain=1dB \
    --set paramSideEQBand2Bypass=Bypassed --set paramSideEQBand3Bypass=Bypassed \
    --set paramSideEQBand4Type="High Shelf" --set paramSideEQBand4Freq=12kHz --set paramSideEQBand4Q=2.8 --set paramSideEQBand4Gain=-1dB \
    --set paramMidDrive=2 --set paramSideDrive=2 --set paramMidOutGain=-2.5dB --set paramSideOutGain=-2.5dB

# --- Mastering -----------------------------------------------------------------------------------

# Air in M-S: a little on the centre, more on the sides, where it opens the image without making
# the vocal or the snare brittle.
preset "Mastering" "Mastering Air" \
    "Smooth high shelves, +1 dB at 12 kHz on Mid and +2 dB at 10 kHz on Side: air and openness without a brittle centre." \
    --set paramMode=M-S $compressors_off \
    --set paramMidEQBand1Bypass=Bypassed --set paramMidEQBand2Bypass=Bypassed --set paramMidEQBand3Bypass=Bypassed \
    --set paramMidEQBand4Type="High Shelf" --set paramMidEQBand4Freq=12kHz --set paramMidEQBand4Q=2.8 --set paramMidEQBand4Gain=1dB \
    --set paramSideEQBand1Bypass=Bypassed --set paramSideEQBand2Bypass=Bypassed --set paramSideEQBand3Bypass=Bypassed \
    --set paramSideEQBand4Type="High Shelf" --set paramSideEQBand4Freq=10kHz --set paramSideEQBand4Q=2.8 --set paramSideEQBand4Gain=2dB

# Barely there: 1.5:1 over a wide knee, slow enough to leave every transient alone, about 1 dB of
# gain reduction on the hits (1.5 dB at most on the demo signal), level matched.
preset "Mastering" "Mastering Gentle Compression" \
    "1.5:1 from -16 dB over a 10 dB knee, 30 ms attack, 250 ms release: about 1 dB of gain reduction on the hits of a master peaking near -3 dBFS, detector deaf below 100 Hz, makeup matched." \
    --set paramMode=L-R $all_mid_bands_off $all_side_bands_off \
    --set paramMidCompressorThreshold=-16dB --set paramMidCompressorRatio=1.5:1 \
    --set paramMidCompressorAttack=30ms --set paramMidCompressorRelease=250ms \
    --set paramMidCompressorKnee=10dB --set paramMidCompressorHighPass=100Hz --set paramMidCompressorMakeup=0.5dB \
    --set paramSideCompressorThreshold=-16dB --set paramSideCompressorRatio=1.5:1 \
    --set paramSideCompressorAttack=30ms --set paramSideCompressorRelease=250ms \
    --set paramSideCompressorKnee=10dB --set paramSideCompressorHighPass=100Hz --set paramSideCompressorMakeup=0.5dB

# The low end of a master: nothing below 25 Hz, a mono bass under 100 Hz (24 dB per octave on
# Side) and a little less low-mid build-up in the centre.
preset "Mastering" "Mastering Low End Focus" \
    "Mid high passed at 25 Hz, Side at 100 Hz (24 dB/oct, a mono bass), -1 dB at 250 Hz on Mid: a tighter, centred low end." \
    --set paramMode=M-S $compressors_off \
    --set paramMidEQBand1Type="High Pass" --set paramMidEQBand1Freq=25Hz --set paramMidEQBand1Q=0.71 \
    --set paramMidEQBand2Type=Peak --set paramMidEQBand2Freq=250Hz --set paramMidEQBand2Q=1 --set paramMidEQBand2Gain=-1dB \
    --set paramMidEQBand3Bypass=Bypassed --set paramMidEQBand4Bypass=Bypassed \
    --set paramSideEQBand1Type="High Pass" --set paramSideEQBand1Freq=100Hz --set paramSideEQBand1Q=0.54 \
    --set paramSideEQBand2Type="High Pass" --set paramSideEQBand2Freq=100Hz --set paramSideEQBand2Q=1.31 \
    --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed

# --- Drums ---------------------------------------------------------------------------------------

# More thump and snap, less box, a 4:1 compressor mixed in parallel and a fair amount of drive,
# left and right alike.
preset "Drums" "Drum Bus Punch" \
    "More thump at 70 Hz and snap at 4 kHz, less box at 400 Hz, 4:1 mixed in at 70 % and drive 3." \
    --set paramMode=L-R \
    --set paramMidEQBand1Type="Low Shelf" --set paramMidEQBand1Freq=70Hz --set paramMidEQBand1Gain=3dB \
    --set paramMidEQBand2Type=Peak --set paramMidEQBand2Freq=400Hz --set paramMidEQBand2Q=1.2 --set paramMidEQBand2Gain=-3dB \
    --set paramMidEQBand3Type=Peak --set paramMidEQBand3Freq=4kHz --set paramMidEQBand3Q=0.9 --set paramMidEQBand3Gain=2dB \
    --set paramMidEQBand4Type="High Shelf" --set paramMidEQBand4Freq=10kHz --set paramMidEQBand4Gain=1.5dB \
    --set paramSideEQBand1Type="Low Shelf" --set paramSideEQBand1Freq=70Hz --set paramSideEQBand1Gain=3dB \
    --set paramSideEQBand2Type=Peak --set paramSideEQBand2Freq=400Hz --set paramSideEQBand2Q=1.2 --set paramSideEQBand2Gain=-3dB \
    --set paramSideEQBand3Type=Peak --set paramSideEQBand3Freq=4kHz --set paramSideEQBand3Q=0.9 --set paramSideEQBand3Gain=2dB \
    --set paramSideEQBand4Type="High Shelf" --set paramSideEQBand4Freq=10kHz --set paramSideEQBand4Gain=1.5dB \
    --set paramMidCompressorThreshold=-20dB --set paramMidCompressorRatio=4:1 \
    --set paramMidCompressorAttack=25ms --set paramMidCompressorRelease=120ms \
    --set paramMidCompressorKnee=3dB --set paramMidCompressorMakeup=4dB --set paramMidCompressorMix=70% \
    --set paramSideCompressorThreshold=-20dB --set paramSideCompressorRatio=4:1 \
    --set paramSideCompressorAttack=25ms --set paramSideCompressorRelease=120ms \
    --set paramSideCompressorKnee=3dB --set paramSideCompressorMakeup=4dB --set paramSideCompressorMix=70% \
    --set paramMidDrive=3 --set paramSideDrive=3

# Parallel smash: a fast, hard compressor flattens the kit and is mixed in under the dry drums,
# which keep their transients; the drive and the shelves bring out the room and the sizzle.
preset "Drums" "Drum Bus Smash" \
    "Parallel smash, 10:1 at -30 dB with 1 ms attack and 60 ms release mixed in at 35 %, drive 4, lows and highs lifted; louder and denser." \
    --set paramMode=L-R \
    --set paramMidEQBand1Type="Low Shelf" --set paramMidEQBand1Freq=80Hz --set paramMidEQBand1Gain=2dB \
    --set paramMidEQBand2Type=Peak --set paramMidEQBand2Freq=400Hz --set paramMidEQBand2Q=1.2 --set paramMidEQBand2Gain=-2dB \
    --set paramMidEQBand3Bypass=Bypassed \
    --set paramMidEQBand4Type="High Shelf" --set paramMidEQBand4Freq=8kHz --set paramMidEQBand4Gain=2dB \
    --set paramSideEQBand1Type="Low Shelf" --set paramSideEQBand1Freq=80Hz --set paramSideEQBand1Gain=2dB \
    --set paramSideEQBand2Type=Peak --set paramSideEQBand2Freq=400Hz --set paramSideEQBand2Q=1.2 --set paramSideEQBand2Gain=-2dB \
    --set paramSideEQBand3Bypass=Bypassed \
    --set paramSideEQBand4Type="High Shelf" --set paramSideEQBand4Freq=8kHz --set paramSideEQBand4Gain=2dB \
    --set paramMidCompressorThreshold=-30dB --set paramMidCompressorRatio=10:1 \
    --set paramMidCompressorAttack=1ms --set paramMidCompressorRelease=60ms \
    --set paramMidCompressorMakeup=12dB --set paramMidCompressorMix=35% \
    --set paramSideCompressorThreshold=-30dB --set paramSideCompressorRatio=10:1 \
    --set paramSideCompressorAttack=1ms --set paramSideCompressorRelease=60ms \
    --set paramSideCompressorMakeup=12dB --set paramSideCompressorMix=35% \
    --set paramMidDrive=4 --set paramSideDrive=4

# Kick and bass in the middle and tight: Side below 150 Hz removed, the kick's weight lifted
# narrowly and the boxy low mids taken down.
preset "Drums" "Drum Bus Tight Low End" \
    "Side high passed at 150 Hz (kick in the centre), +2 dB at 60 Hz and -2.5 dB at 300 Hz on Mid: weight without boom or box." \
    --set paramMode=M-S $compressors_off \
    --set paramMidEQBand1Type=Peak --set paramMidEQBand1Freq=60Hz --set paramMidEQBand1Q=1.4 --set paramMidEQBand1Gain=2dB \
    --set paramMidEQBand2Type=Peak --set paramMidEQBand2Freq=300Hz --set paramMidEQBand2Q=1.2 --set paramMidEQBand2Gain=-2.5dB \
    --set paramMidEQBand3Bypass=Bypassed --set paramMidEQBand4Bypass=Bypassed \
    --set paramSideEQBand1Type="High Pass" --set paramSideEQBand1Freq=150Hz --set paramSideEQBand1Q=0.71 \
    --set paramSideEQBand2Bypass=Bypassed --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed

# Overheads or a drum bus with harsh cymbals: the clang around 4 kHz and the wash above 8 kHz
# brought down, left and right alike.
preset "Drums" "Drum Overheads Tame Cymbals" \
    "For overheads: -2 dB at 4 kHz and a -3 dB high shelf at 8 kHz for cymbals that are harsh or washy." \
    --set paramMode=L-R $compressors_off \
    --set paramMidEQBand1Bypass=Bypassed --set paramMidEQBand2Bypass=Bypassed \
    --set paramMidEQBand3Type=Peak --set paramMidEQBand3Freq=4kHz --set paramMidEQBand3Q=1.5 --set paramMidEQBand3Gain=-2dB \
    --set paramMidEQBand4Type="High Shelf" --set paramMidEQBand4Freq=8kHz --set paramMidEQBand4Q=2.8 --set paramMidEQBand4Gain=-3dB \
    --set paramSideEQBand1Bypass=Bypassed --set paramSideEQBand2Bypass=Bypassed \
    --set paramSideEQBand3Type=Peak --set paramSideEQBand3Freq=4kHz --set paramSideEQBand3Q=1.5 --set paramSideEQBand3Gain=-2dB \
    --set paramSideEQBand4Type="High Shelf" --set paramSideEQBand4Freq=8kHz --set paramSideEQBand4Q=2.8 --set paramSideEQBand4Gain=-3dB

# --- Vocals and the centre ---------------------------------------------------------------------
# In M-S mode the lead vocal (and kick, snare, bass) sits in Mid: these work on it and leave the
# sides alone.

preset "Vocals" "Vocal Centre Presence" \
    "+2.5 dB at 3 kHz on Mid only, bringing a centred vocal forward without brightening the sides." \
    --set paramMode=M-S $compressors_off $all_side_bands_off \
    --set paramMidEQBand1Bypass=Bypassed --set paramMidEQBand2Bypass=Bypassed \
    --set paramMidEQBand3Type=Peak --set paramMidEQBand3Freq=3kHz --set paramMidEQBand3Q=1 --set paramMidEQBand3Gain=2.5dB \
    --set paramMidEQBand4Bypass=Bypassed

preset "Vocals" "Vocal Centre Level Rider" \
    "3:1 from -20 dB on Mid only, 10 ms attack and 120 ms release: about 3 dB of gain reduction on the loud parts, detector deaf below 150 Hz so kick and bass do not ride it; makeup matched." \
    --set paramMode=M-S $all_mid_bands_off $all_side_bands_off --set paramBypassSideCompressor=Bypassed \
    --set paramMidCompressorThreshold=-20dB --set paramMidCompressorRatio=3:1 \
    --set paramMidCompressorAttack=10ms --set paramMidCompressorRelease=120ms \
    --set paramMidCompressorKnee=6dB --set paramMidCompressorHighPass=150Hz --set paramMidCompressorMakeup=1.5dB

preset "Vocals" "Vocal Centre Tame Sibilance" \
    "A narrow -4 dB cut at 7 kHz on Mid only, softening the esses of a centred vocal; the sides keep their air." \
    --set paramMode=M-S $compressors_off $all_side_bands_off \
    --set paramMidEQBand1Bypass=Bypassed --set paramMidEQBand2Bypass=Bypassed --set paramMidEQBand3Bypass=Bypassed \
    --set paramMidEQBand4Type=Peak --set paramMidEQBand4Freq=7kHz --set paramMidEQBand4Q=3 --set paramMidEQBand4Gain=-4dB

preset "Vocals" "Vocal Centre Tuck In" \
    "A broad -2 dB at 2.5 kHz on Mid only, sitting a vocal that sticks out back into a finished stereo mix." \
    --set paramMode=M-S $compressors_off $all_side_bands_off \
    --set paramMidEQBand1Bypass=Bypassed --set paramMidEQBand2Bypass=Bypassed \
    --set paramMidEQBand3Type=Peak --set paramMidEQBand3Freq=2.5kHz --set paramMidEQBand3Q=0.8 --set paramMidEQBand3Gain=-2dB \
    --set paramMidEQBand4Bypass=Bypassed

# --- Stereo width --------------------------------------------------------------------------------

# Warmth in the middle, width at the sides: Mid is driven harder and rolled off at the top with
# a light, slow compressor; Side is cleared below 150 Hz, brightened and raised.
preset "Stereo Width" "Wide And Warm" \
    "Mid driven and rolled off above 18 kHz under a light 1.5:1; Side high passed at 150 Hz, +3 dB above 6 kHz and 1.5 dB louder." \
    --set paramMode=M-S \
    --set paramMidEQBand1Type="High Pass" --set paramMidEQBand1Freq=25Hz --set paramMidEQBand1Q=0.71 \
    --set paramMidEQBand2Type=Peak --set paramMidEQBand2Freq=200Hz --set paramMidEQBand2Q=0.7 --set paramMidEQBand2Gain=1.5dB \
    --set paramMidEQBand3Type=Peak --set paramMidEQBand3Freq=2.5kHz --set paramMidEQBand3Q=1 --set paramMidEQBand3Gain=-1dB \
    --set paramMidEQBand4Type="Low Pass" --set paramMidEQBand4Freq=18kHz --set paramMidEQBand4Q=0.71 \
    --set paramSideEQBand1Type="High Pass" --set paramSideEQBand1Freq=150Hz --set paramSideEQBand1Q=0.71 \
    --set paramSideEQBand2Bypass=Bypassed --set paramSideEQBand3Bypass=Bypassed \
    --set paramSideEQBand4Type="High Shelf" --set paramSideEQBand4Freq=6kHz --set paramSideEQBand4Gain=3dB \
    --set paramSideInGain=1.5dB \
    --set paramMidCompressorThreshold=-12dB --set paramMidCompressorRatio=1.5:1 \
    --set paramMidCompressorAttack=50ms --set paramMidCompressorRelease=300ms \
    --set paramMidCompressorKnee=10dB --set paramMidCompressorMakeup=1dB \
    --set paramBypassSideCompressor=Bypassed \
    --set paramMidDrive=4 --set paramSideDrive=2 --set paramMidOutGain=-1.5dB

# Width where the ear hears it most and where it costs the low end nothing.
preset "Stereo Width" "Widen Highs" \
    "A +3 dB high shelf at 5 kHz on Side only, wider cymbals, reverbs and ambience with the centre and the low end untouched." \
    --set paramMode=M-S $compressors_off $all_mid_bands_off \
    --set paramSideEQBand1Bypass=Bypassed --set paramSideEQBand2Bypass=Bypassed --set paramSideEQBand3Bypass=Bypassed \
    --set paramSideEQBand4Type="High Shelf" --set paramSideEQBand4Freq=5kHz --set paramSideEQBand4Q=2.8 --set paramSideEQBand4Gain=3dB

preset "Stereo Width" "Narrow Low Mids" \
    "A -4 dB low shelf at 400 Hz on Side only, drawing wide guitars, pads and room below 400 Hz into the centre; the top stays wide." \
    --set paramMode=M-S $compressors_off $all_mid_bands_off \
    --set paramSideEQBand1Type="Low Shelf" --set paramSideEQBand1Freq=400Hz --set paramSideEQBand1Q=2.8 --set paramSideEQBand1Gain=-4dB \
    --set paramSideEQBand2Bypass=Bypassed --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed

preset "Stereo Width" "Wider Stereo Image" \
    "Side 2 dB louder with its lows below 120 Hz removed, a wider image whose bass stays mono." \
    --set paramMode=M-S $compressors_off $all_mid_bands_off \
    --set paramSideEQBand1Type="High Pass" --set paramSideEQBand1Freq=120Hz --set paramSideEQBand1Q=0.71 \
    --set paramSideEQBand2Bypass=Bypassed --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed \
    --set paramSideInGain=2dB

preset "Stereo Width" "Narrower Stereo Image" \
    "Side 4 dB quieter, a narrower image for a mix that is too wide or falls apart in mono." \
    --set paramMode=M-S $compressors_off $all_mid_bands_off $all_side_bands_off \
    --set paramSideInGain=-4dB

# --- Low end mono ----------------------------------------------------------------------------------
# Side high passed at 24 dB per octave: two 12 dB high passes at the same frequency with the Q of
# a fourth-order Butterworth (0.54 and 1.31), so the bass below turns mono and little above it
# changes.

preset "Low End" "Low End Mono Below 80 Hz" \
    "Side high passed at 80 Hz, 24 dB/oct; sub-bass in mono for clubs and phones, everything above as it was." \
    --set paramMode=M-S $compressors_off $all_mid_bands_off \
    --set paramSideEQBand1Type="High Pass" --set paramSideEQBand1Freq=80Hz --set paramSideEQBand1Q=0.54 \
    --set paramSideEQBand2Type="High Pass" --set paramSideEQBand2Freq=80Hz --set paramSideEQBand2Q=1.31 \
    --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed

preset "Low End" "Low End Mono Below 120 Hz" \
    "Side high passed at 120 Hz, 24 dB/oct; kick and bass in mono, the usual choice for a mix bus or a master." \
    --set paramMode=M-S $compressors_off $all_mid_bands_off \
    --set paramSideEQBand1Type="High Pass" --set paramSideEQBand1Freq=120Hz --set paramSideEQBand1Q=0.54 \
    --set paramSideEQBand2Type="High Pass" --set paramSideEQBand2Freq=120Hz --set paramSideEQBand2Q=1.31 \
    --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed

preset "Low End" "Low End Mono Below 200 Hz" \
    "Side high passed at 200 Hz, 24 dB/oct; the whole low end in mono, for vinyl cutting or a very wide mix." \
    --set paramMode=M-S $compressors_off $all_mid_bands_off \
    --set paramSideEQBand1Type="High Pass" --set paramSideEQBand1Freq=200Hz --set paramSideEQBand1Q=0.54 \
    --set paramSideEQBand2Type="High Pass" --set paramSideEQBand2Freq=200Hz --set paramSideEQBand2Q=1.31 \
    --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed

# --- Repair ----------------------------------------------------------------------------------------

preset "Repair" "De-Mud" \
    "-3 dB at 300 Hz on Mid and -2 dB on Side (Q 1.2), clearing the low-mid build-up that makes a mix cloudy." \
    --set paramMode=M-S $compressors_off \
    --set paramMidEQBand1Bypass=Bypassed \
    --set paramMidEQBand2Type=Peak --set paramMidEQBand2Freq=300Hz --set paramMidEQBand2Q=1.2 --set paramMidEQBand2Gain=-3dB \
    --set paramMidEQBand3Bypass=Bypassed --set paramMidEQBand4Bypass=Bypassed \
    --set paramSideEQBand1Bypass=Bypassed \
    --set paramSideEQBand2Type=Peak --set paramSideEQBand2Freq=300Hz --set paramSideEQBand2Q=1.2 --set paramSideEQBand2Gain=-2dB \
    --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed

preset "Repair" "Side Rumble Cut" \
    "Side high passed at 50 Hz, 24 dB/oct; removes the out-of-phase rumble of stands, wind and traffic that wastes headroom." \
    --set paramMode=M-S $compressors_off $all_mid_bands_off \
    --set paramSideEQBand1Type="High Pass" --set paramSideEQBand1Freq=50Hz --set paramSideEQBand1Q=0.54 \
    --set paramSideEQBand2Type="High Pass" --set paramSideEQBand2Freq=50Hz --set paramSideEQBand2Q=1.31 \
    --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed

preset "Repair" "Subsonic Clean-Up" \
    "Both channels high passed at 25 Hz, 24 dB/oct; removes DC, subsonic rumble and thumps no speaker plays, freeing headroom." \
    --set paramMode=L-R $compressors_off \
    --set paramMidEQBand1Type="High Pass" --set paramMidEQBand1Freq=25Hz --set paramMidEQBand1Q=0.54 \
    --set paramMidEQBand2Type="High Pass" --set paramMidEQBand2Freq=25Hz --set paramMidEQBand2Q=1.31 \
    --set paramMidEQBand3Bypass=Bypassed --set paramMidEQBand4Bypass=Bypassed \
    --set paramSideEQBand1Type="High Pass" --set paramSideEQBand1Freq=25Hz --set paramSideEQBand1Q=0.54 \
    --set paramSideEQBand2Type="High Pass" --set paramSideEQBand2Freq=25Hz --set paramSideEQBand2Q=1.31 \
    --set paramSideEQBand3Bypass=Bypassed --set paramSideEQBand4Bypass=Bypassed

preset "Repair" "Tame Harshness" \
    "-2.5 dB at 3.5 kHz (Q 1.4) on both channels, softening the hard, tiring edge of a mix or a bright recording." \
    --set paramMode=L-R $compressors_off \
    --set paramMidEQBand1Bypass=Bypassed --set paramMidEQBand2Bypass=Bypassed \
    --set paramMidEQBand3Type=Peak --set paramMidEQBand3Freq=3.5kHz --set paramMidEQBand3Q=1.4 --set paramMidEQBand3Gain=-2.5dB \
    --set paramMidEQBand4Bypass=Bypassed \
    --set paramSideEQBand1Bypass=Bypassed --set paramSideEQBand2Bypass=Bypassed \
    --set paramSideEQBand3Type=Peak --set paramSideEQBand3Freq=3.5kHz --set paramSideEQBand3Q=1.4 --set paramSideEQBand3Gain=-2.5dB \
    --set paramSideEQBand4Bypass=Bypassed

# Mains hum: narrow 12 dB notches on the fundamental and the harmonics that carry most of the buzz,
# on both channels.
hum() {
    mains=$1
    shift
    preset "Repair" "Hum Notch $mains Hz" \
        "Narrow -12 dB notches (Q 10) at $1, $2, $3 and $4 Hz on both channels, against $mains Hz mains hum and its buzz." \
        --set paramMode=L-R $compressors_off \
        --set paramMidEQBand1Type=Peak --set paramMidEQBand1Freq=$1Hz --set paramMidEQBand1Q=10 --set paramMidEQBand1Gain=-12dB \
        --set paramMidEQBand2Type=Peak --set paramMidEQBand2Freq=$2Hz --set paramMidEQBand2Q=10 --set paramMidEQBand2Gain=-12dB \
        --set paramMidEQBand3Type=Peak --set paramMidEQBand3Freq=$3Hz --set paramMidEQBand3Q=10 --set paramMidEQBand3Gain=-12dB \
        --set paramMidEQBand4Type=Peak --set paramMidEQBand4Freq=$4Hz --set paramMidEQBand4Q=10 --set paramMidEQBand4Gain=-12dB \
        --set paramSideEQBand1Type=Peak --set paramSideEQBand1Freq=$1Hz --set paramSideEQBand1Q=10 --set paramSideEQBand1Gain=-12dB \
        --set paramSideEQBand2Type=Peak --set paramSideEQBand2Freq=$2Hz --set paramSideEQBand2Q=10 --set paramSideEQBand2Gain=-12dB \
        --set paramSideEQBand3Type=Peak --set paramSideEQBand3Freq=$3Hz --set paramSideEQBand3Q=10 --set paramSideEQBand3Gain=-12dB \
        --set paramSideEQBand4Type=Peak --set paramSideEQBand4Freq=$4Hz --set paramSideEQBand4Q=10 --set paramSideEQBand4Gain=-12dB
}
hum 50 50 100 150 250
hum 60 60 120 180 300

echo "Wrote the factory presets to $folder"
