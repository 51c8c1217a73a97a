# A headless weston for the tests' Wayland sessions.
# weston_up DIR NAME: weston with its socket NAME in the runtime directory
# DIR, once that socket is there (20 s at most); its process in WESTON_PID.
weston_up() {
	XDG_RUNTIME_DIR="$1" weston --backend=headless-backend.so --socket="$2" --idle-time=0 >"$1/weston.log" 2>&1 &
	WESTON_PID=$!
	for _ in $(seq 100); do [ -S "$1/$2" ] && return 0; sleep 0.2; done
	kill "$WESTON_PID" 2>/dev/null
	echo "FAIL: weston did not start"
	exit 1
}
