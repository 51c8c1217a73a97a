# A window manager on the X display in DISPLAY, as every desktop has one; it
# goes when the test ends. Source after testnet.sh and skip.sh.

# window_manager_up NAME: starts NAME and waits until it manages the screen,
# which it says by naming itself on the root window.
window_manager_up() {
	local tool
	for tool in "$1" xprop; do
		command -v "$tool" >/dev/null || skip "$tool is not installed"
	done
	"$1" >/dev/null 2>&1 &
	testnet_on_exit "kill $! 2>/dev/null"
	for _ in $(seq 50); do
		xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
		sleep 0.1
	done
	echo "FAIL: $1 did not start"
	exit 1
}
