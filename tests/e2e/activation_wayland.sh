#!/usr/bin/env bash
# A second launch on a Wayland desktop that hands out activation tokens
# (sway, headless, as a user: sway refuses root). The launcher's token goes
# with the second copy's request to the running copy, whose usable window
# takes the focus from another program's: zendrel's start-up dialog, which
# disables its main window, and Kelvory's main window. Launched without a
# token, the second copy leaves the focus where it was.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../lib/skip.sh"
. "$here/../net/testnet.sh"
need_root
for tool in sway swaymsg weston-flower setcap setpriv; do
	command -v "$tool" >/dev/null || skip "$tool is not installed"
done
testnet_up

# The session and copies of the programs that the user can reach; Kelvory
# with the capability that the package gives it.
SESSION=$(mktemp -d)
BIN=$(mktemp -d)
testnet_on_exit "rm -rf '$SESSION' '$BIN'"
chmod 755 "$BIN"
cp "$ZENDREL" "$LAUNCHER" "$BIN/"
cp "$KELVORY" "$BIN/kelvory"
setcap cap_net_bind_service=+ep "$BIN/kelvory" || skip "the file system here holds no capabilities"
# A valid token gets the focus, as on GNOME and KDE; sway's default would
# only mark the window urgent.
echo "focus_on_window_activation focus" >"$SESSION/config"
chown -R nobody:nogroup "$SESSION"
chmod 700 "$SESSION"
LOG=${SHOTS:-$SESSION}/activation.log
mkdir -p "$(dirname "$LOG")"
: >"$LOG"

AS_USER=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$SESSION" XDG_RUNTIME_DIR="$SESSION"
	WAYLAND_DISPLAY=wayland-1 GDK_BACKEND=wayland NO_AT_BRIDGE=1)

"${AS_USER[@]}" env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
	sway -c "$SESSION/config" >"$SESSION/sway.log" 2>&1 &
testnet_on_exit "kill $! 2>/dev/null"
for _ in $(seq 100); do [ -S "$SESSION/wayland-1" ] && ls "$SESSION"/sway-ipc.* >/dev/null 2>&1 && break; sleep 0.2; done
[ -S "$SESSION/wayland-1" ] || { echo "FAIL: sway did not start"; cat "$SESSION/sway.log"; exit 1; }
export SWAYSOCK
SWAYSOCK=$(ls "$SESSION"/sway-ipc.*)

# Another program's window, as "app_id title".
FLOWER="org.freedesktop.weston.flower Flower"

# The focused window as "app_id title".
focused() {
	swaymsg -t get_tree | python3 -c 'import json, sys
def walk(node):
    if node.get("focused") and node.get("pid"):
        print(node.get("app_id"), node.get("name"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

# until_focused WINDOW: for at most 10 s.
until_focused() {
	for _ in $(seq 50); do [ "$(focused)" = "$1" ] && return 0; sleep 0.2; done
	echo "FAIL: \"$(focused)\" has the focus, not \"$1\""
	exit 1
}

flower_focused() {
	swaymsg -q '[app_id="org.freedesktop.weston.flower"] focus'
	until_focused "$FLOWER"
}

# first PROGRAM WINDOW: the first copy, its WINDOW shown, then another
# program's window takes the focus.
first() {
	in_tool "${AS_USER[@]}" "$BIN/$1" 2>>"$LOG" &
	until_focused "$2"
	flower_focused
}

# second WAY PROGRAM: a second copy, through the launcher or not; it ends at once with 0.
second() {
	local rc=0 launch=()
	[ "$1" = plain ] || launch=("$BIN/launcher")
	in_tool "${AS_USER[@]}" timeout 20 "${launch[@]}" "$BIN/$2" 2>>"$LOG" || rc=$?
	[ "$rc" = 0 ] || { echo "FAIL: the second $2 ended with $rc"; exit 1; }
}

"${AS_USER[@]}" weston-flower >/dev/null 2>&1 &
testnet_on_exit "kill $! 2>/dev/null"
until_focused "$FLOWER"

echo "zendrel: its start-up dialog takes the focus with the launcher's token"
first zendrel "zendrel EDIT ADDRESS"
second launcher zendrel
until_focused "zendrel EDIT ADDRESS"

echo "zendrel: without a token the focus stays where it was"
flower_focused
second plain zendrel
sleep 1
[ "$(focused)" = "$FLOWER" ] || { echo "FAIL: \"$(focused)\" took the focus without a token"; exit 1; }

echo "Kelvory: its main window takes the focus with the launcher's token"
first kelvory "kelvory Kelvory"
second launcher kelvory
until_focused "kelvory Kelvory"
echo "PASS"
