#!/bin/sh
# Writes the example presets in presets/ from their recipes below, through the renderer's
# --save-preset, so that they are exactly what the plug-in's own "Save" writes.
#
#   scripts/make-presets.sh [RENDERER [FOLDER]]
#
# RENDERER defaults to build/tools/render/moxduovex-render, FOLDER to presets/. The tests run this
# into a temporary folder and compare the result with the shipped files byte for byte.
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

# Every parameter not named keeps its default.
preset() {
    name=$1
    shift
    "$renderer" "$@" --save-preset "$folder/$name.moxp"
}

# For the stereo bus of a mix: Mid gets a gentle tilt and slow 2:1 compression, Side loses its
# lows (a mono bass) and gains some air.
preset "Mix Bus Glue" \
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

# For drums, left and right alike: more thump and snap, less box, a 4:1 compressor mixed in
# parallel and a fair amount of drive.
preset "Drum Bus Punch" \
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

# Warmth in the middle, width at the sides: Mid is driven harder and rolled off at the top with
# a light, slow compressor; Side is cleared below 150 Hz, brightened and raised.
preset "Wide And Warm" \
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

echo "Wrote the example presets to $folder"
