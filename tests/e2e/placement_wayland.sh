#!/usr/bin/env bash
# The native build in a Wayland session (weston, headless), where a client
# cannot place its windows: each dialog and message box is a transient of its
# owner (xdg_toplevel.set_parent), so that the compositor puts it over the
# owner, and a box without an owner has no parent. Read from what the
# programs send the compositor (WAYLAND_DEBUG=client).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../lib/skip.sh"
. "$here/../net/testnet.sh"
. "$here/../lib/weston.sh"
need_root
command -v weston >/dev/null || skip "weston is not installed"

testnet_up
SESSION=$(mktemp -d)
LOGS=${SHOTS:-$SESSION}
mkdir -p "$LOGS"
export XDG_RUNTIME_DIR=$SESSION WAYLAND_DISPLAY=wayland-placement GDK_BACKEND=wayland NO_AT_BRIDGE=1
unset DISPLAY
testnet_on_exit "rm -rf '$SESSION'"
weston_up "$SESSION" "$WAYLAND_DISPLAY"
testnet_on_exit "kill $WESTON_PID 2>/dev/null"

# transients LOG: one line "TITLE <- PARENT'S TITLE" (or "none") for each
# top-level window that the program showed.
transients() {
	sed -n 's/.*-> xdg_toplevel@\([0-9]*\)\.set_\(parent\|title\)(\(.*\))$/\1 \2 \3/p' "$1" |
		awk '$2 == "parent" { parent[$1] = $3 == "nil" ? "" : substr($3, 14) }
		     $2 == "title" { t = substr($0, index($0, "\"") + 1); t = substr(t, 1, length(t) - 1); title[$1] = t
				     print t " <- " (parent[$1] == "" ? "none" : title[parent[$1]]) }'
}

# shown LOG LINE: waits up to 20 s for the window that LINE names.
shown() {
	for _ in $(seq 100); do transients "$1" | grep -Fxq "$2" && return 0; sleep 0.2; done
	echo "FAIL: not shown as \"$2\"; the windows were:"
	transients "$1"
	exit 1
}

echo "zendrel: its start-up dialog, the About box and a box without an owner"
WAYLAND_DEBUG=client in_tool "$ZENDREL" 2>"$LOGS/placement-zendrel.log" &
main="zendrel: Quorlan(R) Version Log"
shown "$LOGS/placement-zendrel.log" "EDIT ADDRESS <- $main"
# The display-change box belongs to the window with the keyboard: none here,
# as a headless compositor has no seat.
in_tool "$POST_MESSAGE" zendrel 0x007e 32
shown "$LOGS/placement-zendrel.log" "zendrel <- none"
in_tool "$POST_MESSAGE" zendrel 0x0111 101
shown "$LOGS/placement-zendrel.log" "About Zendrel <- $main"
shown "$LOGS/placement-zendrel.log" "$main <- none"

echo "Kelvory: the box of its main window, for a BOOTP port held by another program"
in_tool python3 -c 'import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("", 67))
time.sleep(60)' &
sleep 0.5
WAYLAND_DEBUG=client in_tool "$KELVORY" 2>"$LOGS/placement-kelvory.log" &
shown "$LOGS/placement-kelvory.log" "Error <- Kelvory"
shown "$LOGS/placement-kelvory.log" "Kelvory <- none"
echo "PASS"
