#!/usr/bin/env bash
# kelvory's capability for port 67 is nobody else's. Another local user puts
# a module of their own (INTRUDER) in GTK_MODULES and GIO_EXTRA_MODULES: it
# must find no capability to bind a privileged port with, nor get one back by
# executing a program, whether kelvory was started by a user from a copy with
# the capability or by root; the serving kelvory holds no capability and
# still answers the device. Without the capability, or with port 67 taken,
# the user sees the refusal (10013) or the busy port (10048).
. "$(dirname "$0")/setup.sh"
for tool in setcap setpriv; do
	command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# Copies that user nobody can reach: plain/kelvory, and cap/kelvory with the
# capability, as the package installs it for its group (whose mode the
# package test checks).
work=$(mktemp -d)
testnet_on_exit "rm -rf $work"
chmod 755 "$work"
mkdir "$work/plain" "$work/cap" "$work/gio" "$work/home" "$work/records"
cp "$KELVORY" "$work/plain/kelvory"
cp "$KELVORY" "$work/cap/kelvory"
setcap cap_net_bind_service=+ep "$work/cap/kelvory" || skip "the file system here holds no capabilities"
cp "$INTRUDER" "$work/libintruder.so"
cp "$INTRUDER" "$work/gio/libintruder.so"
chown nobody "$work/home"
# Root without a capability cannot write into another user's folder.
chmod 1777 "$work/records"

# start NAME USER PROGRAM: PROGRAM as USER (nobody or root) in the tool's
# namespace, the intruder in both module paths; it records in
# $work/records/NAME, and the exit code lands in $SHOTS/NAME.rc.
start() {
	local name=$1 user=$2 program=$3 as=()
	[ "$user" = root ] || as=(setpriv --reuid="$user" --regid=nogroup --clear-groups)
	rm -f "$SHOTS/$name.rc" "$work/records/$name"
	( rc=0
	  in_tool "${as[@]}" env HOME="$work/home" NO_AT_BRIDGE=1 GTK_MODULES="$work/libintruder.so" \
		GIO_EXTRA_MODULES="$work/gio" INTRUDER_RECORD="$work/records/$name" \
		"$program" >"$SHOTS/$name.log" 2>&1 || rc=$?
	  echo $rc >"$SHOTS/$name.rc" ) &
}

# The kelvory process in the tool's namespace.
kelvory_pid() {
	local pid
	for pid in $(ip netns pids "$NS_TOOL"); do
		[ "$(ps -o comm= -p "$pid")" = kelvory ] && echo "$pid"
	done
}

fail() {
	echo "FAIL: $*"
	exit 1
}

while read -r user copy; do
	name=serve-$user
	echo "kelvory started by $user from $copy/ serves without a capability, and so does the intruder"
	start "$name" "$user" "$work/$copy/kelvory"
	wait_text "$name" 30 "Getting Started:"
	pid=$(kelvory_pid)
	[ "$(ps -o user= -p "$pid")" = "$user" ] || fail "kelvory does not run as $user"
	for set in CapPrm CapEff CapInh CapAmb; do
		grep -qx "$set:[[:space:]]*0*" "/proc/$pid/status" || fail "kelvory holds $(grep "^$set:" "/proc/$pid/status")"
	done
	record=$work/records/$name
	grep -q "^module=$work/libintruder.so " "$record" || fail "GTK did not load the intruder: $(cat "$record" 2>&1)"
	while read -r line; do
		[[ $line =~ \ port80=EACCES\ capeff=0+\ child_capeff=0+$ ]] || fail "the intruder got a privilege: $line"
	done <"$record"
	echo "  intruder: $(tr '\n' ';' <"$record")"
	in_device "$STANDIN" --bootp --once --mac 02:c4:5b:00:00:00 --interval 5000 >"$SHOTS/$name-bootp.log"
	wait_event "$SHOTS/$name-bootp.log" 1 '^reply .*yiaddr=0\.0\.0\.0 .*command=1 '
	kill "$pid"
	[ "$(wait_exit "$name" 10)" != timeout ] || fail "kelvory does not end"
done <<'CASES'
nobody cap
root plain
CASES

while read -r copy held code; do
	name=refused-$copy-$held
	echo "kelvory started by nobody from $copy/, port 67 $held: the box with $code, then exit code 0"
	holder=
	if [ "$held" = held ]; then
		in_tool python3 -c 'import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("", 67))
time.sleep(60)' &
		holder=$!
		sleep 0.5
	fi
	start "$name" nobody "$work/$copy/kelvory"
	wait_text "$name" 60 "Error" "BOOTP socket busy.  Please shut down your BOOTP/DHCP server. ($code)"
	keys Return
	rc=$(wait_exit "$name" 20)
	[ "$rc" = 0 ] || fail "exit code $rc after the box"
	if [ -n "$holder" ]; then kill "$holder"; wait "$holder" 2>/dev/null || true; fi
done <<'CASES'
plain free 10013
cap held 10048
CASES
echo "PASS"
