#!/bin/sh
# Builds the Debian package build/package/mox-duovex_<version>_<arch>.deb with CPack: the VST3 and
# LV2 plug-ins (with the factory presets as LV2 presets), the Standalone and the renderer, the
# factory presets, the user guide, the licences and the renderer's man page. Install it with
#   sudo apt install ./build/package/mox-duovex_<version>_amd64.deb
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh

export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target MoxDuovex_VST3 MoxDuovex_LV2 MoxDuovex_Standalone \
    moxduovex-render moxduovex_lv2_presets moxduovex_man_page user_guide

rm -f build/package/*.deb
cpack --config build/CPackConfig.cmake -B build/package
echo "Built:"
ls build/package/*.deb
