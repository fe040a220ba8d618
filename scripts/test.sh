#!/bin/sh
# Builds everything and runs every test:
#   1. the release build (warnings are errors): unit, component and headless GUI tests, the host-level
#      tests of the built VST3 and LV2 bundles, the fuzz corpus replay and the format check;
#   2. the signal processing's own tests (the reference renders among them) built twice more, with
#      AVX2 and FMA (as a distribution's x86-64-v3 flags or -march=native build it) and without
#      SIMD (MOXDUOVEX_SIMD=OFF, the plain scalar code): only the DSP and its test program;
#   3. AddressSanitizer + UndefinedBehaviorSanitizer (clang): the unit tests, the fuzz corpus replay and the
#      host stress harness again, then each fuzz target from a fixed seed for FUZZ_RUNS inputs (default
#      30000, at most FUZZ_SECONDS, default 300), so a run finds the same things on every machine; any
#      input taking longer than 10 s counts as a hang;
#   4. ThreadSanitizer: the multi-threaded stress tests and the host stress harness.
# "scripts/test.sh --quick" runs only the first, and leaves out its test of the Debian package.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh

export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-300}
fuzz_runs=${FUZZ_RUNS:-30000}
fuzz_seed=${FUZZ_SEED:-1}

echo "== release build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOXDUOVEX_WERROR=ON
cmake --build build --parallel "$jobs"
if [ "${1:-}" = "--quick" ]; then
    ctest --test-dir build --output-on-failure --parallel "$jobs" --label-exclude package
    exit 0
fi
ctest --test-dir build --output-on-failure --parallel "$jobs"

# Only the DSP and its tests; the framework's other modules are not built here.
for variant in "avx2:-DCMAKE_CXX_FLAGS=-mavx2 -mfma" "scalar:-DMOXDUOVEX_SIMD=OFF"; do
    name=${variant%%:*}
    echo "== signal processing, $name build"
    cmake -S . -B "build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOXDUOVEX_WERROR=ON \
        -DMOXDUOVEX_PLUGINS=OFF -DMOXDUOVEX_TOOLS=OFF "${variant#*:}"
    cmake --build "build-$name" --parallel "$jobs" --target moxduovex_dsp_tests
    "build-$name/tests/moxduovex_dsp_tests"
done

echo "== address and undefined-behaviour sanitizers"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOXDUOVEX_SANITIZERS=address,undefined -DMOXDUOVEX_FUZZ=ON -DMOXDUOVEX_LOG_ASSERTIONS=ON \
    -DMOXDUOVEX_PLUGINS=OFF -DMOXDUOVEX_WERROR=ON
cmake --build build-asan --parallel "$jobs" --target moxduovex_tests moxduovex_dsp_tests moxduovex-stress \
    replay_StateChunk replay_PresetFile replay_SettingsFile fuzz_StateChunk fuzz_PresetFile fuzz_SettingsFile
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" -L "unit|fuzz|stress"

corpus_work=$(mktemp -d)
trap 'rm -rf "$corpus_work"' EXIT
for target in StateChunk:state PresetFile:preset SettingsFile:settings; do
    name=${target%%:*}
    seeds=tests/fuzz/corpus/${target##*:}
    mkdir -p "$corpus_work/$name"
    echo "-- fuzzing $name: $fuzz_runs inputs from seed $fuzz_seed (at most ${fuzz_seconds} s)"
    if ! build-asan/tests/fuzz/fuzz_$name -seed="$fuzz_seed" -runs="$fuzz_runs" -max_total_time="$fuzz_seconds" \
        -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$corpus_work/" -print_final_stats=1 \
        "$corpus_work/$name" "$seeds" > "$corpus_work/$name.log" 2>&1 ||
        grep -q "JUCE Assertion failure" "$corpus_work/$name.log"; then
        cat "$corpus_work/$name.log"
        exit 1
    fi
    tail -n 4 "$corpus_work/$name.log"
done

echo "== thread sanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOXDUOVEX_SANITIZERS=thread \
    -DMOXDUOVEX_LOG_ASSERTIONS=ON -DMOXDUOVEX_PLUGINS=OFF -DMOXDUOVEX_WERROR=ON
cmake --build build-tsan --parallel "$jobs" --target moxduovex_tests moxduovex-stress
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build-tsan/tests/moxduovex_tests --gtest_filter='*Stress*'
build-tsan/tools/host-stress/moxduovex-stress --seed 1 --seed 2 --editor-cycles 10

echo "All tests passed."
