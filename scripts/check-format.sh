#!/bin/sh
# Fails when any of our C++ files differs from what clang-format makes of it.
set -eu
cd "$(dirname "$0")/.."
find src tests tools -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run --Werror
