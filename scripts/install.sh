#!/bin/sh
# Builds Mox Duovex, installs the VST3 and LV2 (with the factory presets as LV2 presets, in a
# bundle of their own) into your plug-in folders (~/.vst3, ~/.lv2), the
# Standalone and the renderer into ~/.local/bin, and the factory presets (in their folders by use)
# and the user guide into the product folder.
# With a display it then starts the Standalone; without one it renders a short demo through a
# factory preset and tells you where the result is.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh

export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target MoxDuovex_VST3 MoxDuovex_LV2 MoxDuovex_Standalone moxduovex-render \
    moxduovex_lv2_presets user_guide

artefacts="build/MoxDuovex_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Mox Duovex.vst3" "$HOME/.lv2/Mox Duovex.lv2" "$HOME/.lv2/mox-duovex-presets.lv2"
cp -R "$artefacts/VST3/Mox Duovex.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Mox Duovex.lv2" "$artefacts/LV2/mox-duovex-presets.lv2" "$HOME/.lv2/"
cp "$artefacts/Standalone/Mox Duovex" "$HOME/.local/bin/mox-duovex"
cp build/tools/render/moxduovex-render "$HOME/.local/bin/moxduovex-render"

# The plug-in's preset folder: $XDG_DATA_HOME (when it is an absolute path) or ~/.local/share.
# Presets already there are the user's and are never replaced: a preset of the same name anywhere
# in the folder (an earlier install put them all at its top) keeps the factory one out.
case "${XDG_DATA_HOME:-}" in
    /*) data_home=$XDG_DATA_HOME ;;
    *) data_home="$HOME/.local/share" ;;
esac
product_folder="$data_home/Vantorel/Mox Duovex"
presets_folder="$product_folder/Presets"
mkdir -p "$presets_folder"
cp "build/user-guide/Mox Duovex User Guide.pdf" "$product_folder/"
(cd presets && find . -name '*.moxp' | sort) | while IFS= read -r preset; do
    preset=${preset#./}
    name=$(basename "$preset")
    yours=$(find "$presets_folder" -name "$name" -print | head -n 1)
    if [ -n "$yours" ]; then
        cmp -s "presets/$preset" "$yours" || echo "Keeping your own $yours"
    else
        mkdir -p "$presets_folder/$(dirname "$preset")"
        cp "presets/$preset" "$presets_folder/$preset"
    fi
done

echo "Installed:"
echo "  VST3        $HOME/.vst3/Mox Duovex.vst3"
echo "  LV2         $HOME/.lv2/Mox Duovex.lv2"
echo "  LV2 presets $HOME/.lv2/mox-duovex-presets.lv2"
echo "  Standalone  $HOME/.local/bin/mox-duovex"
echo "  Renderer    $HOME/.local/bin/moxduovex-render"
echo "  Presets     $presets_folder"
echo "  User guide  $product_folder/Mox Duovex User Guide.pdf"

if [ -n "${DISPLAY:-}" ]; then
    echo "Starting the Standalone..."
    exec "$HOME/.local/bin/mox-duovex"
fi

# No display: show what the strip does by rendering a file instead.
demo_folder="$(pwd)/build/demo"
demo_preset="Drums/Drum Bus Punch"
demo_output="$demo_folder/demo-$(basename "$demo_preset" | tr 'A-Z ' 'a-z-').wav"
mkdir -p "$demo_folder"
build/tools/render/moxduovex-render --demo-signal "$demo_folder/demo-input.wav" > /dev/null
build/tools/render/moxduovex-render --preset "presets/$demo_preset.moxp" "$demo_folder/demo-input.wav" "$demo_output" > /dev/null

echo
echo "No display, so here is a demo instead: a drum loop with a chord, rendered through the"
echo "\"$(basename "$demo_preset")\" preset."
echo "  before  $demo_folder/demo-input.wav"
echo "  after   $demo_output"
echo "Render your own files with:"
installed_preset=$(find "$presets_folder" -name "$(basename "$demo_preset").moxp" -print | head -n 1)
echo "  ~/.local/bin/moxduovex-render --preset \"$installed_preset\" IN.wav OUT.wav"
echo "  ~/.local/bin/moxduovex-render --help"
