#!/usr/bin/env bash
# The native build in a Wayland session (weston, headless): a second zendrel
# finds the first by the display's own name and brings it forward, and
# post_message reaches it there. The programs' messages land in $SHOTS/wayland.log.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../lib/skip.sh"
. "$here/../lib/weston.sh"
command -v weston >/dev/null || skip "weston is not installed"

SESSION=$(mktemp -d)
LOG=${SHOTS:-$SESSION}/wayland.log
mkdir -p "$(dirname "$LOG")"
export XDG_RUNTIME_DIR=$SESSION WAYLAND_DISPLAY=wayland-quorlan GDK_BACKEND=wayland NO_AT_BRIDGE=1
unset DISPLAY
FIRST= WESTON_PID=
trap 'kill $FIRST $WESTON_PID 2>/dev/null; wait; rm -rf "$SESSION"' EXIT

# waited PATH: until PATH is a socket, for at most 20 s.
waited() {
	for _ in $(seq 100); do [ -S "$1" ] && return 0; sleep 0.2; done
	echo "FAIL: no socket at $1"
	exit 1
}

weston_up "$SESSION" "$WAYLAND_DISPLAY"
"$ZENDREL" 2>"$LOG" &
FIRST=$!
waited "$SESSION/quorlan-win32/ZENDREL@WAYLAND-QUORLAN"

echo "a second copy brings the first forward and ends"
rc=0
timeout 20 "$ZENDREL" 2>>"$LOG" || rc=$?
[ "$rc" = 0 ] || { echo "FAIL: the second copy ended with $rc"; exit 1; }
kill -0 "$FIRST" || { echo "FAIL: the first copy ended"; exit 1; }

echo "post_message reaches the first: command 103 ends it with exit code 0"
timeout 10 "$POST_MESSAGE" zendrel 0x0111 103 2>>"$LOG" || { echo "FAIL: post_message did not reach the program"; exit 1; }
rc=0
timeout 20 tail --pid="$FIRST" -f /dev/null || rc=$?
wait "$FIRST" || rc=$?
FIRST=
[ "$rc" = 0 ] || { echo "FAIL: the program ended with $rc after command 103"; exit 1; }
echo "PASS"
