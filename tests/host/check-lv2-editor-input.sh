#!/bin/bash
# The LV2 editor opened the way Ardour opens it (moxduovex-lv2-ui-host: embedded in a host window,
# idle calls 30 times a second, audio running) and driven with real X input under its own Xvfb and
# window manager. Ten clicks on the mode switch give ten changes, each one in the plug-in and in the
# host's port a moment after the click; a dragged knob holds, right after the mouse is released, the
# value it keeps. Before the editor's queued window events were dispatched after each idle call,
# clicks were handled up to a second late (two then undo each other) and drags caught up later.
set -eu
host=$1
bundle=$2
uri=$3

work=$(mktemp -d)
pids=""
cleanup() {
    exec 4>&- 2>/dev/null || true
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" XDG_DATA_HOME="$work/share"

# A display of its own, whichever number is free, and a window manager as on a desktop.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
pids="$pids $!"
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox > "$work/openbox.log" 2>&1 &
pids="$pids $!"
sleep 1

mkfifo "$work/in"
"$host" --bundle "$bundle" "$uri" < "$work/in" > "$work/out" 2> "$work/err" &
pids="$pids $!"
exec 4> "$work/in"

for _ in $(seq 300); do grep -q '^ready ' "$work/out" && break; sleep 0.1; done
window=$(awk '/^ready / { print $2 }' "$work/out")
if [ -z "$window" ]; then
    echo "the editor did not open"; cat "$work/err"; exit 1
fi
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X
top=$Y

# One command to the host, one line back: the value.
ask() {
    local lines
    lines=$(wc -l < "$work/out")
    echo "$1" >&4
    for _ in $(seq 200); do [ "$(wc -l < "$work/out")" -gt "$lines" ] && break; sleep 0.01; done
    tail -n 1 "$work/out" | awk '{ print $3 }'
}

failures=0

# The M-S / L-R switch, at (904, 47) in the editor at its first size.
changes=0
previous=$(ask "param paramMode")
for click in $(seq 10); do
    xdotool mousemove $((left + 904)) $((top + 47)) click 1
    sleep 0.3
    mode=$(ask "param paramMode")
    port=$(ask "port paramMode")
    [ "$mode" != "$previous" ] && changes=$((changes + 1))
    [ "$port" = "$mode" ] || { echo "click $click: the host's port reads $port, the plug-in $mode"; failures=$((failures + 1)); }
    previous=$mode
done
echo "mode changes after ten clicks: $changes"
[ "$changes" -eq 10 ] || failures=$((failures + 1))

# The Mid In knob, at (617, 383): dragged up, then down, in small steps as a hand moves.
drag() {
    local x=$((left + 617)) y=$((top + 383)) step=$1 before atRelease settled
    before=$(ask "param paramMidInGain")
    xdotool mousemove $x $y mousedown 1
    for k in $(seq 20); do xdotool mousemove $x $((y + step * k)); sleep 0.02; done
    xdotool mouseup 1
    sleep 0.25
    atRelease=$(ask "param paramMidInGain")
    # Later input and time let anything still waiting through.
    xdotool mousemove $((x + 200)) $((y + 40)); sleep 0.2; xdotool mousemove $((x + 220)) $((y + 60)); sleep 1
    settled=$(ask "param paramMidInGain")
    echo "drag by $((step * 20)) pixels: $before -> $atRelease at release, $settled a second later"
    [ "$atRelease" = "$settled" ] && [ "$atRelease" != "$before" ] || failures=$((failures + 1))
    [ "$(ask "port paramMidInGain")" = "$settled" ] || { echo "the host's port did not follow the drag"; failures=$((failures + 1)); }
}
drag -4
drag 4

echo quit >&4
[ "$failures" -eq 0 ]
