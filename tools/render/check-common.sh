# Sourced by the renderer's end-to-end checks, with RENDERER and SOURCE-DIR as their arguments:
# absolute paths to both, a temporary working folder that is also HOME (so the plug-in's preset
# folder never lands in the user's), and fail/finish to count and report failed checks.
export SOX_OPTS="-V1" # no warnings about the renderer's float WAV headers
renderer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/share"
mkdir -p "$HOME"
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# finish WHAT: the summary line and the exit status.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all $1 checks passed"
}
