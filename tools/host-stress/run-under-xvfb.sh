#!/bin/sh
# Runs a command inside a private Xvfb display with a window manager, as a desktop session would
# have. Programs that are not applications need the window manager's atoms to open windows.
set -eu
for tool in xvfb-run:xvfb openbox:openbox; do
    command -v "${tool%%:*}" >/dev/null ||
        { echo "FAIL: ${tool%%:*} is missing (Debian package ${tool#*:}; scripts/setup-debian.sh)" >&2; exit 1; }
done
export HOME="${HOME:-/tmp}"
exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c 'openbox > /dev/null 2>&1 & sleep 1; "$@"; status=$?; kill %1 2>/dev/null; exit $status' sh "$@"
