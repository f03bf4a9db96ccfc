#!/usr/bin/env bash
# Runs a command on an X server of its own. Tests that read the screen back
# or look for windows by their owner must not see other tests' windows on the
# shared server.
set -uo pipefail
fifo=$(mktemp -u "${TMPDIR:-/tmp}/lt-display.XXXXXX")
mkfifo "$fifo" || exit 1
# -displayfd lets the server pick a free display itself, so parallel starts
# never race for one number. The server ends with this script, even when a
# runner's time-out kills it.
setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
display=""
read -r -t 20 display <"$fifo"
rm -f "$fifo"
if [ -z "$display" ]; then
    echo "own-display: Xvfb did not start" >&2
    kill "$xvfb" 2>/dev/null
    exit 1
fi
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
DISPLAY=":$display" "$@"
