#!/bin/sh
# Fails when any of our C++ files differs from what clang-format makes of it.
#
# Versions of clang-format format the same file differently, so the check runs only with the one
# scripts/setup-debian.sh installs (Debian 12's, version 14) and fails, saying so, with any other.
set -eu
cd "$(dirname "$0")/.."

version=14
format=$(command -v "clang-format-$version" || command -v clang-format || true)

if [ -z "$format" ]; then
    echo "check-format: clang-format $version is not installed (scripts/setup-debian.sh installs it)" >&2
    exit 1
fi

found=$("$format" --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')
if [ "$found" != "$version" ]; then
    echo "check-format: $format is version ${found:-unknown}; the house style is checked with clang-format $version" >&2
    exit 1
fi

find src tests tools -name '*.cpp' -o -name '*.h' | sort | xargs "$format" --dry-run --Werror
