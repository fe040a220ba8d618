#!/bin/sh
# Builds everything and runs every test: unit, component and headless GUI tests, the host-level
# tests of the built VST3 and LV2 bundles, and the format check.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh

export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOXDUOVEX_WERROR=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs"
