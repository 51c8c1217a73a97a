#!/usr/bin/env bash
# The Debian package installs on this machine; its programs start for a
# normal user with the window class that their desktop entries name; kelvory
# binds port 67 thanks to the capability the package gives it, holds none
# while it serves, and answers a device; and the package removes cleanly.
. "$(dirname "$0")/../e2e/setup.sh"
deb=$(find "$PACKAGES" -name 'quorlan-utilities_*.deb' 2>/dev/null)
[ -n "$deb" ] || skip "no Debian package in $PACKAGES: run bash package"
if dpkg-query -W -f='${Status}' quorlan-utilities 2>/dev/null | grep -qx 'install ok installed'; then
	skip "quorlan-utilities is installed here; this test installs and removes it itself"
fi

dpkg -i "$deb" >/dev/null
testnet_on_exit "dpkg --purge quorlan-utilities >/dev/null 2>&1"
files=$(dpkg -L quorlan-utilities | while read -r f; do [ -f "$f" ] && echo "$f"; done)
getcap /usr/bin/kelvory | grep -q 'cap_net_bind_service=ep' || { echo "FAIL: kelvory has no capability"; exit 1; }

home=$(mktemp -d)
chown nobody "$home"
testnet_on_exit "rm -rf $home"
# as_user NAME: starts /usr/bin/NAME as nobody, in the tool's namespace;
# its exit code lands in $SHOTS/deb-NAME.rc.
as_user() {
	rm -f "$SHOTS/deb-$1.rc"
	( rc=0
	  in_tool setpriv --reuid=nobody --regid=nogroup --clear-groups \
		env HOME="$home" NO_AT_BRIDGE=1 "/usr/bin/$1" >"$SHOTS/deb-$1.log" 2>&1 || rc=$?
	  echo $rc >"$SHOTS/deb-$1.rc" ) &
}

# pid_of NAME: the process of program NAME in the tool's namespace.
pid_of() {
	local pid
	for pid in $(ip netns pids "$NS_TOOL"); do
		[ "$(ps -o comm= -p "$pid")" = "$1" ] && echo "$pid"
	done
}

# started NAME: NAME's window shows, of the class that its desktop entry
# names, and the program runs as nobody.
started() {
	local class window
	class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$1.desktop")
	window=$(timeout 30 xdotool search --sync --onlyvisible --class "^$class\$" | head -n 1)
	[ -n "$window" ] || { echo "FAIL: no window of class $class for $1"; cat "$SHOTS/deb-$1.log"; exit 1; }
	xprop -id "$window" WM_CLASS | grep -q "\"$class\"\$" || { echo "FAIL: $1's window is not of class $class"; exit 1; }
	[ "$(ps -o user= -p "$(pid_of "$1")")" = nobody ] || { echo "FAIL: $1 does not run as nobody"; exit 1; }
}

echo "kelvory, started by nobody, answers the device of its default settings"
as_user kelvory
started kelvory
wait_text deb-kelvory 30 "Getting Started:"
for set in CapPrm CapEff; do
	grep -qx "$set:[[:space:]]*0*" "/proc/$(pid_of kelvory)/status" ||
		{ echo "FAIL: the serving kelvory holds $(grep "^$set:" "/proc/$(pid_of kelvory)/status")"; exit 1; }
done
in_device "$STANDIN" --bootp --once --mac 02:c4:5b:00:00:00 --interval 5000 >"$SHOTS/deb-bootp.log"
wait_event "$SHOTS/deb-bootp.log" 1 '^reply .*yiaddr=0\.0\.0\.0 .*command=1 '
echo "zendrel starts for nobody too"
as_user zendrel
started zendrel

kill $(pid_of kelvory) $(pid_of zendrel)
for name in kelvory zendrel; do
	[ "$(wait_exit "deb-$name" 10)" != timeout ] || { echo "FAIL: $name does not end"; exit 1; }
done
dpkg --purge quorlan-utilities >/dev/null
dpkg-query -W -f='${Status}' quorlan-utilities 2>/dev/null | grep -qx 'install ok installed' &&
	{ echo "FAIL: still installed"; exit 1; }
for f in $files; do
	[ ! -e "$f" ] || { echo "FAIL: $f is left"; exit 1; }
done
echo "PASS"
