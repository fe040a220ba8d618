#!/bin/sh
# Opens the Standalone on a virtual display and checks, on a screenshot of the real window, that
# the editor is there at its design size and draws: the editor's background colour, the panel
# colour of the knob area and plenty of distinct colours.
#
#   check-standalone-window.sh <standalone-binary> opengl|software
#
# "opengl": the display offers GLX, so the editor renders through OpenGL into a child window of
# its own, 987 x 526. "software": the display has no GLX although the settings ask for OpenGL; the
# editor must fall back to software rendering instead of taking the program down.
set -eu

binary=$1
rendering=$2

. "$(dirname "$0")/standalone-common.sh"
require_tools xvfb-run:xvfb xwininfo:x11-utils import:imagemagick convert:imagemagick
glx="+extension GLX"
[ "$rendering" = software ] && glx="-extension GLX"
run_under_xvfb "$glx" "$0" "$@"
make_work_folder

# A fresh home: no stored window scale, and the default settings, which ask for OpenGL.
export HOME="$work" XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config"
"$binary" >"$work/output.txt" 2>&1 &
pid=$!

fail() {
    echo "FAIL: $*" >&2
    xwininfo -root -tree >&2 || true
    cat "$work/output.txt" >&2
    exit 1
}

# The editor's area on screen, "x y", or nothing while it is not there yet.
editor_origin() {
    tree=$(xwininfo -root -tree)
    if [ "$rendering" = opengl ]; then
        # The OpenGL context draws into a child window that covers exactly the editor.
        echo "$tree" | awk '$0 ~ / 987x526\+[-0-9]+\+[-0-9]+ / { split ($NF, p, "+"); print p[2], p[3]; exit }'
    else
        software_editor_origin
    fi
}

# The share of pixels of one colour in the editor's area of the screenshot.
share_of() {
    convert "$work/editor.png" -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:mean]" info:
}

# The colour of one pixel of the editor's area, at design coordinates, e.g. 1A1B1B.
pixel_at() {
    convert "$work/editor.png" -format "%[hex:p{$1,$2}]" info:
}

checks_pass() {
    # Places that pin the area to the editor: the lit first tab, the empty top-left of the response
    # display and the panel between the first gain knob and the second Q knob.
    [ "$(pixel_at 5 60)" = 353738 ] && [ "$(pixel_at 20 110)" = 1A1B1B ] && [ "$(pixel_at 140 520)" = 353738 ] &&
        [ "$(awk -v v="$(share_of '#1A1B1B')" 'BEGIN { print (v > 0.25) }')" = 1 ] &&
        [ "$(awk -v v="$(share_of '#353738')" 'BEGIN { print (v > 0.05) }')" = 1 ] &&
        [ "$(convert "$work/editor.png" -format "%k" info:)" -gt 200 ]
}

# Poll rather than sleep: the first OpenGL start can take seconds.
deadline=$(($(date +%s) + 40))
while :; do
    kill -0 "$pid" 2>/dev/null || fail "the Standalone exited"
    origin=$(editor_origin || true)
    if [ -n "$origin" ]; then
        set -- $origin
        import -window root "$work/screen.png"
        convert "$work/screen.png" -crop "987x526+$1+$2" +repage "$work/editor.png"
        checks_pass && break
    fi
    [ "$(date +%s)" -lt "$deadline" ] || fail "no editor of 987 x 526 showed up (origin: '${origin:-none}')"
    sleep 0.2
done

if [ "$rendering" = software ] && xwininfo -root -tree | grep -q ' 987x526+'; then
    fail "an OpenGL window exists although the display has no GLX"
fi

echo "editor shown at $origin, 987 x 526 ($rendering)"

# With MOXDUOVEX_CHECK_KEYS=1, undo and redo from the keyboard too, typed into the window as a user
# types them (xdotool), after clicks have given the editor the focus.
[ "${MOXDUOVEX_CHECK_KEYS:-}" = 1 ] || exit 0
command -v xdotool >/dev/null || fail "xdotool is missing (Debian package xdotool; scripts/setup-debian.sh)"

# The mode switch in the header (design 890, 60, 30 x 14): its knob's middle at (897, 67) is lit in
# M-S mode and the switch's dark track in L-R mode. Waits for the editor to show the mode.
left=${origin% *}
top=${origin#* }
wait_for_mode() {
    colour=D2D2D2
    [ "$1" = L-R ] && colour=212222
    until_time=$(($(date +%s) + 10))
    while :; do
        import -window root "$work/screen.png"
        convert "$work/screen.png" -crop "987x526+$left+$top" +repage "$work/editor.png"
        [ "$(pixel_at 897 67)" = "$colour" ] && return 0
        [ "$(date +%s)" -lt "$until_time" ] || fail "$2: the mode switch does not show $1"
        sleep 0.2
    done
}

xdotool mousemove $((left + 905)) $((top + 67)) click 1
wait_for_mode L-R "a click on the switch"
# Then a click on the response display, which takes no focus of its own, unlike the switch: the
# keys must reach the editor after any click in it.
xdotool mousemove $((left + 300)) $((top + 125)) click 1
xdotool key ctrl+z
wait_for_mode M-S "Ctrl+Z"
xdotool key ctrl+shift+z
wait_for_mode L-R "Ctrl+Shift+Z"
xdotool key ctrl+z
wait_for_mode M-S "Ctrl+Z again"
xdotool key ctrl+y
wait_for_mode L-R "Ctrl+Y"
echo "undo and redo from the keyboard"
