#!/bin/sh
# The packaged Standalone, run from an unpacked package as a user runs it (by name, through the
# PATH, from another folder, with a fresh home) on a virtual display: its preset selector steps
# through every packaged factory preset, and its logo menu opens the packaged user guide. Both
# are found from where the program is installed, so this holds for any root the package is put in.
#
#   check-installed-standalone.sh ROOT     (the package unpacked into ROOT)
set -eu
root=$(cd "$1" && pwd)

. "$(dirname "$0")/../tests/xvfb/standalone-common.sh"
require_tools xvfb-run:xvfb xwininfo:x11-utils xdotool:xdotool import:imagemagick convert:imagemagick
# Software rendering: no GLX, so the editor draws into the window itself.
run_under_xvfb "-extension GLX" "$0" "$@"
make_work_folder

fail() {
    echo "FAIL: $*" >&2
    cat "$work/output.txt" >&2
    exit 1
}

# Whatever the program asks the desktop to open is written down instead of opened.
mkdir -p "$work/home" "$work/bin"
cat > "$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >> "$work/opened.txt"
SCRIPT
chmod +x "$work/bin/xdg-open"

export HOME="$work/home" XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/home/config"
export PATH="$work/bin:$root/usr/bin:$PATH"
cd "$work"
mox-duovex > "$work/output.txt" 2>&1 &
pid=$!

# The pixels of the preset name between the arrows, as a checksum.
name_shown() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "249x24+$((x + 405))+$((y + 12))" +repage rgb:- | md5sum | cut -d' ' -f1
}

click() {
    xdotool mousemove "$((x + $1))" "$((y + $2))" click 1
}

deadline=$(($(date +%s) + 40))
while :; do
    kill -0 "$pid" 2>/dev/null || fail "the packaged Standalone exited"
    origin=$(software_editor_origin || true)
    [ -n "$origin" ] && break
    [ "$(date +%s)" -lt "$deadline" ] || fail "no editor window showed up"
    sleep 0.2
done
set -- $origin
x=$1
y=$2
sleep 1

# Next, once per packaged preset and once more: with no presets of the user's own, each step loads
# the next factory preset (through the folders by use) and the last is back at the first.
count=$(find "$root/usr/share/mox-duovex/presets" -name '*.moxp' | wc -l)
[ "$count" -ge 24 ] || fail "expected at least 24 packaged presets, found $count"
names=$(name_shown)
for step in $(seq 1 $((count + 1))); do
    before=$(echo "$names" | tail -n 1)
    click 665 23
    # A click the virtual display drops on a loaded machine is clicked once more after 5 s; a
    # click taken twice would show in the count of different presets below.
    deadline=$(($(date +%s) + 10))
    clicked_again=no
    while [ "$(name_shown)" = "$before" ]; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "step $step: the next button loaded no preset"
        if [ "$clicked_again" = no ] && [ "$(date +%s)" -ge $((deadline - 5)) ]; then
            click 665 23
            clicked_again=yes
        fi
        sleep 0.2
    done
    names="$names
$(name_shown)"
done
[ "$(echo "$names" | sed -n "2,$((count + 1))p" | sort -u | wc -l)" -eq "$count" ] ||
    fail "expected $count different factory presets"
[ "$(echo "$names" | sed -n "$((count + 2))p")" = "$(echo "$names" | sed -n 2p)" ] ||
    fail "more than $count presets were listed"

# Logo menu, "User guide" (its first item): the guide the package installed is opened.
click 100 24
sleep 1
click 70 53
guide="$root/usr/share/doc/mox-duovex/Mox Duovex User Guide.pdf"
deadline=$(($(date +%s) + 5))
until [ -f "$work/opened.txt" ] && grep -qxF "$guide" "$work/opened.txt"; do
    [ "$(date +%s)" -lt "$deadline" ] ||
        fail "the user guide was not opened from $guide; opened: $(cat "$work/opened.txt" 2>/dev/null)"
    sleep 0.2
done

echo "the packaged Standalone lists the $count factory presets and opens the packaged guide"
