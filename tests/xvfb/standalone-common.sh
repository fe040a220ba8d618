# Sourced by the checks that run the Standalone on a virtual display of their own (after their own
# "set -eu"): the tools they need, the display, a temporary folder and the editor's place on it.

# require_tools TOOL:PACKAGE...: fails, naming the Debian package, when a tool is missing; the
# set-up installs them, so a machine without them fails here instead of passing unchecked.
require_tools() {
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null ||
            { echo "FAIL: ${tool%%:*} is missing (Debian package ${tool#*:}; scripts/setup-debian.sh)" >&2; exit 1; }
    done
}

# run_under_xvfb GLX SCRIPT ARGUMENTS...: runs the script again on a display of its own, with GLX
# "+extension GLX" or "-extension GLX"; returns at once when that has been done.
run_under_xvfb() {
    [ "${MOXDUOVEX_IN_XVFB:-}" = 1 ] && return 0
    glx=$1
    shift
    export MOXDUOVEX_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24 $glx" "$@"
}

# make_work_folder: $work, a temporary folder removed at exit, after the program whose process id
# the script puts into $pid is ended.
make_work_folder() {
    work=$(mktemp -d)
    pid=
    trap 'cleanup_work_folder' EXIT
}
cleanup_work_folder() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}

# The editor's top-left corner on screen, "x y", while the Standalone renders in software: the
# editor fills the window's width inside its 1-px border and sits at its bottom. Nothing while the
# window is not there yet.
software_editor_origin() {
    # The editor fills the window's width inside its border (thicker where the window can be
    # resized) and sits at its bottom.
    xwininfo -root -tree | awk '/"Mox Duovex": \(/ {
        for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) size = $i
        split (size, wh, "[x+]"); split ($NF, p, "+")
        border = (wh[1] - 987) / 2
        if (border >= 1 && border <= 8 && border == int (border)) print p[2] + border, p[3] + wh[2] - border - 526
        exit }'
}
