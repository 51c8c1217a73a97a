# The accessibility stack of a desktop, for the end-to-end tests that read
# the programs as a screen reader does: a private D-Bus session and the
# AT-SPI bus that at-spi2-core's launcher starts on it, both gone when the
# test ends. Source after desktop.sh; call atspi_up after desktop_up.

ATSPI_LAUNCHER=/usr/libexec/at-spi-bus-launcher
# Debian's python3-gi is for Debian's Python, whatever else is on the PATH.
ATSPI_PYTHON=/usr/bin/python3

atspi_need() {
	command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
	[ -x "$ATSPI_LAUNCHER" ] || skip "at-spi2-core is not installed"
	"$ATSPI_PYTHON" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
		skip "python3-gi and gir1.2-atspi-2.0 are not installed"
}

# The buses listen on socket files: the programs, in the tool's namespace,
# reach them as they reach Xvfb. The programs start with their AT bridge.
atspi_up() {
	atspi_need
	export XDG_RUNTIME_DIR
	XDG_RUNTIME_DIR=$(mktemp -d)
	DBUS_PID=$(dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --fork --print-pid)
	export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
	# A group of its own: the launcher's bus daemon, which it does not always
	# take with it, goes with it, and holds no pipe of the test's runner.
	setsid "$ATSPI_LAUNCHER" --launch-immediately </dev/null >/dev/null 2>&1 &
	ATSPI_PID=$!
	# Asked by name before the launcher holds it, the session bus would
	# start another launcher of its own, and this one would quit: wait for
	# the name without asking for it.
	gdbus wait --session --timeout 10 org.a11y.Bus && kill -0 "$ATSPI_PID" 2>/dev/null ||
		{ echo "FAIL: the AT-SPI bus launcher did not start"; exit 1; }
	export E2E_AT_BRIDGE=1
}

atspi_down() {
	[ -n "${ATSPI_PID:-}" ] && kill -- "-$ATSPI_PID" 2>/dev/null
	[ -n "${DBUS_PID:-}" ] && kill "$DBUS_PID" 2>/dev/null
	[ -n "${DBUS_PID:-}" ] && rm -rf "$XDG_RUNTIME_DIR"
	ATSPI_PID= DBUS_PID=
}

# atspi ARGS...: the screen reader's view (atspi_client.py).
atspi() {
	"$ATSPI_PYTHON" "$E2E_DIR/atspi_client.py" "$@"
}
