#!/bin/sh
# Builds Mox Duovex, installs the VST3 and LV2 into your plug-in folders (~/.vst3, ~/.lv2) and the
# Standalone into ~/.local/bin, then starts the Standalone when a display is available.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh

export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target MoxDuovex_VST3 MoxDuovex_LV2 MoxDuovex_Standalone

artefacts="build/MoxDuovex_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Mox Duovex.vst3" "$HOME/.lv2/Mox Duovex.lv2"
cp -R "$artefacts/VST3/Mox Duovex.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Mox Duovex.lv2" "$HOME/.lv2/"
cp "$artefacts/Standalone/Mox Duovex" "$HOME/.local/bin/mox-duovex"

echo "Installed:"
echo "  VST3        $HOME/.vst3/Mox Duovex.vst3"
echo "  LV2         $HOME/.lv2/Mox Duovex.lv2"
echo "  Standalone  $HOME/.local/bin/mox-duovex"

if [ -n "${DISPLAY:-}" ]; then
    echo "Starting the Standalone..."
    exec "$HOME/.local/bin/mox-duovex"
else
    echo "No display: open the plug-in in your DAW, or run ~/.local/bin/mox-duovex on a desktop."
fi
