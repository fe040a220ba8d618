#!/bin/sh
# The Debian package from this build: its name, control data and contents, Depends worked out by
# dpkg-shlibdeps, and, unpacked into a temporary root, an LV2 plug-in that lv2ls and lv2info find
# with its presets, a Standalone that lists the factory presets and opens the guide from
# there, a renderer that runs and a man page that documents it.
#
#   check-package.sh BUILD-DIR VERSION LV2-URI
set -eu
build=$(cd "$1" && pwd)
version=$2
uri=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/share"
mkdir -p "$HOME"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
architecture=$(dpkg --print-architecture)
deb="$work/package/mox-duovex_${version}_$architecture.deb"
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb"); cpack wrote: $(ls "$work/package")"; exit 1; }

# --- Control data --------------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mox-duovex ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no Maintainer or Description"
depends=$(field Depends)
# From dpkg-shlibdeps, each with a minimum version: the C and C++ runtimes, the audio, font and
# OpenGL libraries the plug-ins link, and libebur128, which only the renderer links. The X11
# libraries the framework opens at run time are named by hand.
names=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for package in libc6 libstdc++6 libasound2 libfreetype6 libgl1 libebur128-1 libx11-6 libxext6; do
    echo "$names" | grep -Fqx "$package" || fail "Depends lacks $package: $depends"
done
echo "$depends" | grep -q "libc6 (>= " || fail "Depends has no versions from dpkg-shlibdeps: $depends"

# --- Contents ------------------------------------------------------------------------------------
dpkg-deb -c "$deb" | awk '{ $1 = $1 } { print }' > "$work/contents.txt"
paths=$(sed 's/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* //' "$work/contents.txt" | sed 's/ -> .*//')
while IFS= read -r expected; do
    echo "$paths" | grep -qxF "./$expected" || fail "missing from the package: /$expected"
done <<'FILES'
usr/lib/vst3/Mox Duovex.vst3/Contents/x86_64-linux/Mox Duovex.so
usr/lib/lv2/Mox Duovex.lv2/manifest.ttl
usr/lib/lv2/Mox Duovex.lv2/libMox Duovex.so
usr/lib/lv2/mox-duovex-presets.lv2/manifest.ttl
usr/bin/mox-duovex
usr/bin/moxduovex-render
usr/share/mox-duovex/presets/Mix Bus/Mix Bus Glue.moxp
usr/share/mox-duovex/presets/Drums/Drum Bus Punch.moxp
usr/share/mox-duovex/presets/Stereo Width/Wide And Warm.moxp
usr/share/doc/mox-duovex/copyright
usr/share/doc/mox-duovex/Mox Duovex User Guide.pdf
usr/share/doc/mox-duovex/FONTS-LICENSE-Apache-2.0.txt
usr/share/doc/mox-duovex/FONTS-NOTICE.txt
usr/share/man/man1/moxduovex-render.1.gz
FILES
outside=$(echo "$paths" | grep -v '^\./$' | grep -v '^\./usr/' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
echo "$paths" | grep -q '^\./usr/local' && fail "files under /usr/local"
owners=$(awk '{ print $2 }' "$work/contents.txt" | sort -u)
[ "$owners" = root/root ] || fail "files not owned by root: $owners"
for program in mox-duovex moxduovex-render; do
    grep -q "^-rwxr-xr-x .* \./usr/bin/$program$" "$work/contents.txt" || fail "/usr/bin/$program is not executable"
done

# --- Unpacked --------------------------------------------------------------------------------------
dpkg-deb -x "$deb" "$work/root"
export LV2_PATH="$work/root/usr/lib/lv2"
lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri from the package: $(lv2ls)"
info=$(lv2info "$uri")
echo "$info" | grep -q "Name:[[:space:]]*Mox Duovex" || fail "lv2info shows no name"
# Every factory preset, from every folder by use, is packaged and listed by its name.
sources="$(dirname "$0")/../presets"
(cd "$sources" && find . -name '*.moxp' | sed 's|^\./||' | sort) > "$work/presets.txt"
[ "$(wc -l < "$work/presets.txt")" -ge 24 ] || fail "expected at least 24 factory presets"
while IFS= read -r preset; do
    echo "$paths" | grep -qxF "./usr/share/mox-duovex/presets/$preset" || fail "missing from the package: $preset"
    name=$(basename "$preset" .moxp)
    echo "$info" | sed 's/^[[:space:]]*//' | grep -qxF "$name" || fail "lv2info lists no preset \"$name\""
done < "$work/presets.txt"

renderer="$work/root/usr/bin/moxduovex-render"
[ "$("$renderer" --version)" = "moxduovex-render $version" ] || fail "the packaged renderer does not run"
sox -n -r 48000 -c 2 -b 24 "$work/in.wav" synth 0.2 sine 440 gain -6
"$renderer" --preset "$work/root/usr/share/mox-duovex/presets/Drums/Drum Bus Punch.moxp" "$work/in.wav" "$work/out.wav" \
    > /dev/null || fail "the packaged renderer cannot render with a packaged preset"

# The programs find the factory presets and the guide from where they are installed.
"$(dirname "$0")/check-installed-standalone.sh" "$work/root" ||
    fail "the packaged Standalone does not find the packaged presets or guide"

manual=$(gzip -dc "$work/root/usr/share/man/man1/moxduovex-render.1.gz" | groff -man -Tutf8 -rLL=200n -P-cbou | tr -s ' ')
for text in "moxduovex-render - render audio files" "SYNOPSIS" "moxduovex-render [options] --output-dir FOLDER INPUT..." \
    "--report" "CSV REPORT" "clipped_samples" "EXAMPLES"; do
    echo "$manual" | grep -qF -- "$text" || fail "the man page has no \"$text\""
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "$(basename "$deb") checked: $(wc -l < "$work/contents.txt") entries, Depends: $depends"
