#!/usr/bin/env bash
# Runs one in-process test program (and any GoogleTest arguments) inside the
# tool's side of a private test network, on an Xvfb display of its own.
#   run.sh TEST_PROGRAM [--gtest_filter=...]
# XVFB_SCREEN sets the screen's size, for a window at twice the scale;
# WINDOW_MANAGER names one to run on the display, as on a desktop;
# XFT_DPI sets the display's font resolution, as a desktop's font settings do.
# COMPOSITOR=weston runs the test in a headless Wayland session instead.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$ROOT/tests/lib/skip.sh"
. "$ROOT/tests/net/testnet.sh"
. "$ROOT/tests/lib/weston.sh"
. "$ROOT/tests/lib/window_manager.sh"

[ $# -ge 1 ] && [ -x "$1" ] || { echo "usage: $0 TEST_PROGRAM [gtest arguments]" >&2; exit 2; }
need_root
for tool in "${COMPOSITOR:-Xvfb}" tc; do
	command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# Both display servers are started outside the namespace, and reached over
# their socket files; each sets DISPLAY_ENV for the test.
start_xvfb() {
	local fd_file display
	fd_file=$(mktemp)
	# Kept when xprop, its last client, leaves: the font resolution it set.
	Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp ${XFT_DPI:+-noreset} 3>"$fd_file" 2>/dev/null &
	testnet_on_exit "kill $! 2>/dev/null; rm -f '$fd_file'"
	for _ in $(seq 50); do [ -s "$fd_file" ] && break; sleep 0.1; done
	[ -s "$fd_file" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
	display=":$(cat "$fd_file")"
	DISPLAY_ENV=(DISPLAY="$display")
	if [ -n "${XFT_DPI:-}" ]; then
		command -v xprop >/dev/null || skip "xprop is not installed"
		DISPLAY="$display" xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$XFT_DPI
"
	fi
	[ -n "${WINDOW_MANAGER:-}" ] || return 0
	DISPLAY="$display" window_manager_up "$WINDOW_MANAGER"
}

# The desktop lays out the caption buttons that GTK draws on Wayland: here
# minimise, maximise and close, as most desktops do (GNOME's default is close
# alone), in the GSettings key that GTK reads.
start_weston() {
	local session
	session=$(mktemp -d)
	mkdir -p "$session/config/glib-2.0/settings"
	printf "[org/gnome/desktop/wm/preferences]\nbutton-layout=':minimize,maximize,close'\n" \
		>"$session/config/glib-2.0/settings/keyfile"
	testnet_on_exit "rm -rf '$session'"
	weston_up "$session" wayland-inproc
	testnet_on_exit "kill $WESTON_PID 2>/dev/null"
	DISPLAY_ENV=(-u DISPLAY XDG_RUNTIME_DIR="$session" WAYLAND_DISPLAY=wayland-inproc GDK_BACKEND=wayland
		GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$session/config")
}

testnet_up
if [ "${COMPOSITOR:-}" = weston ]; then start_weston; else start_xvfb; fi

# The tests hold packets on the tool's link with a qdisc of their own, and
# speak BOOTP from the device's side of it.
rc=0
in_tool env "${DISPLAY_ENV[@]}" NO_AT_BRIDGE=1 TOOL_LINK="$TOOL_LINK" TOOL_IP="$TOOL_IP" NS_DEVICE="$NS_DEVICE" \
	DEVICE_LINK="$DEVICE_LINK" "$@" || rc=$?
[ "$rc" != 77 ] || skip "GTK found no display to test on"
exit "$rc"
