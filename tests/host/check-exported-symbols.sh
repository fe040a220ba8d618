#!/bin/sh
# The plug-ins' shared objects export the entry points their formats look up and nothing else:
# every further symbol (our resources, the standard library's template instances) could clash with
# a host's own or another plug-in's, and LV2 linters fail a binary that exports them.
#
#   check-exported-symbols.sh LV2-SHARED-OBJECT VST3-SHARED-OBJECT
set -eu
failures=0

# check FILE EXPECTED...: the defined dynamic symbols of FILE, sorted, are exactly EXPECTED.
check() {
    file=$1
    shift
    [ -f "$file" ] || { echo "FAIL: no $file"; failures=$((failures + 1)); return; }
    exported=$(nm -D --defined-only "$file" | awk '{ print $NF }' | sort | tr '\n' ' ')
    expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    if [ "$exported" != "$expected" ]; then
        echo "FAIL: $(basename "$file") exports: $exported"
        echo "      expected only: $expected"
        failures=$((failures + 1))
    fi
}

check "$1" lv2_descriptor lv2ui_descriptor
check "$2" GetPluginFactory ModuleEntry ModuleExit

[ "$failures" -eq 0 ] || exit 1
echo "the LV2 and VST3 binaries export only their entry points"
