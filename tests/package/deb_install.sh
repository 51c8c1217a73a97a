#!/usr/bin/env bash
# The Debian package installs on this machine and its programs start with the
# window class that their desktop entries name. Port 67 is for the group
# kelvory, as another user meets it: nobody, outside the group, cannot run
# the copy with the capability, and /usr/bin/kelvory shows nobody the refused
# port (10013); a member of the group starts kelvory, which binds port 67,
# holds no capability while it serves, and answers a device. The package
# removes cleanly, and leaves its group.
. "$(dirname "$0")/../e2e/setup.sh"
deb=$(find "$PACKAGES" -name 'quorlan-utilities_*.deb' 2>/dev/null)
[ -n "$deb" ] || skip "no Debian package in $PACKAGES: run bash package"
if dpkg-query -W -f='${Status}' quorlan-utilities 2>/dev/null | grep -qx 'install ok installed'; then
	skip "quorlan-utilities is installed here; this test installs and removes it itself"
fi
command -v useradd >/dev/null || skip "useradd is not installed"

fail() {
	echo "FAIL: $*"
	exit 1
}

group_made=yes
getent group kelvory >/dev/null && group_made=
dpkg -i "$deb" >/dev/null
testnet_on_exit "dpkg --purge quorlan-utilities >/dev/null 2>&1"
# The package leaves its group; the test takes away what it made.
[ -z "$group_made" ] || testnet_on_exit "groupdel kelvory 2>/dev/null"
files=$(dpkg -L quorlan-utilities | while read -r f; do [ -f "$f" ] && echo "$f"; done)
privileged=/usr/libexec/quorlan-utilities/port67/kelvory
[ "$(stat -c '%a %U %G' "$privileged")" = "750 root kelvory" ] ||
	fail "$privileged is $(stat -c '%a %U %G' "$privileged")"
getcap "$privileged" | grep -q 'cap_net_bind_service=ep' || fail "$privileged has no capability"
for file in /usr/bin/kelvory /usr/libexec/quorlan-utilities/kelvory; do
	[ -z "$(getcap "$file")" ] || fail "$file has a capability"
done

# A member of the group, for this test only, and a home for each user.
member=qzbootp$$
homes=$(mktemp -d)
chmod 755 "$homes"
testnet_on_exit "userdel -f $member 2>/dev/null; rm -rf $homes"
useradd --system --no-create-home --home-dir "$homes/$member" --shell /usr/sbin/nologin \
	--gid nogroup --groups kelvory "$member"
install -d -o nobody "$homes/nobody"
install -d -o "$member" "$homes/$member"

# as_user USER NAME PROGRAM: starts PROGRAM as USER with the groups of a
# login, in the tool's namespace; its exit code lands in $SHOTS/NAME.rc.
as_user() {
	local user=$1 name=$2 program=$3
	rm -f "$SHOTS/$name.rc"
	( rc=0
	  in_tool setpriv --reuid="$user" --regid=nogroup --init-groups \
		env HOME="$homes/$user" NO_AT_BRIDGE=1 "$program" >"$SHOTS/$name.log" 2>&1 || rc=$?
	  echo $rc >"$SHOTS/$name.rc" ) &
}

# pid_of NAME: the process of program NAME in the tool's namespace.
pid_of() {
	local pid
	for pid in $(ip netns pids "$NS_TOOL"); do
		[ "$(ps -o comm= -p "$pid")" = "$1" ] && echo "$pid"
	done
}

# started NAME USER: NAME's window shows, of the class that its desktop entry
# names, and the program runs as USER.
started() {
	local class window
	class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$1.desktop")
	window=$(timeout 30 xdotool search --sync --onlyvisible --class "^$class\$" | head -n 1) || true
	[ -n "$window" ] || { cat "$SHOTS/deb-$1.log"; fail "no window of class $class for $1"; }
	xprop -id "$window" WM_CLASS | grep -q "\"$class\"\$" || fail "$1's window is not of class $class"
	[ "$(ps -o user= -p "$(pid_of "$1")")" = "$2" ] || fail "$1 does not run as $2"
}

echo "nobody, outside the group, cannot run the copy with the capability"
rc=0
out=$(in_tool setpriv --reuid=nobody --regid=nogroup --init-groups timeout 10 "$privileged" 2>&1) || rc=$?
[ "$rc" = 126 ] && grep -q "Permission denied" <<<"$out" || fail "nobody ran $privileged: exit code $rc, $out"

echo "kelvory, started by nobody, shows the refused port (10013) and ends after the box"
as_user nobody deb-refused /usr/bin/kelvory
wait_text deb-refused 60 "Error" "BOOTP socket busy.  Please shut down your BOOTP/DHCP server. (10013)"
keys Return
[ "$(wait_exit deb-refused 20)" = 0 ] || fail "kelvory ended with $(cat "$SHOTS/deb-refused.rc") after the box"

echo "kelvory, started by a member of the group, serves the device without holding a capability"
as_user "$member" deb-kelvory /usr/bin/kelvory
started kelvory "$member"
wait_text deb-kelvory 30 "Getting Started:"
for set in CapPrm CapEff; do
	grep -qx "$set:[[:space:]]*0*" "/proc/$(pid_of kelvory)/status" ||
		fail "the serving kelvory holds $(grep "^$set:" "/proc/$(pid_of kelvory)/status")"
done
in_device "$STANDIN" --bootp --once --mac 02:c4:5b:00:00:00 --interval 5000 >"$SHOTS/deb-bootp.log"
wait_event "$SHOTS/deb-bootp.log" 1 '^reply .*yiaddr=0\.0\.0\.0 .*command=1 '
echo "zendrel starts for nobody"
as_user nobody deb-zendrel /usr/bin/zendrel
started zendrel nobody

kill $(pid_of kelvory) $(pid_of zendrel)
for name in deb-kelvory deb-zendrel; do
	[ "$(wait_exit "$name" 10)" != timeout ] || fail "$name does not end"
done
dpkg --purge quorlan-utilities >/dev/null
dpkg-query -W -f='${Status}' quorlan-utilities 2>/dev/null | grep -qx 'install ok installed' && fail "still installed"
for f in $files; do
	[ ! -e "$f" ] || fail "$f is left"
done
! dpkg-statoverride --list "$privileged" >/dev/null || fail "the mode of $privileged is still overridden"
getent group kelvory >/dev/null || fail "the group kelvory went with the package"
echo "PASS"
