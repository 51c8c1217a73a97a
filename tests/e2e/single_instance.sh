#!/usr/bin/env bash
# The native build's single-instance channel as other users and stuck peers
# meet it, with zendrel and post_message run as root and as nobody: another
# user's requests never reach a program, a socket of another user or one
# left behind never keeps a program from starting, peers that connect and
# say nothing, or listen and never answer, hold nobody up, and the channel's
# directory is never made through a link or in another user's home.
. "$(dirname "$0")/setup.sh"

NAME="ZENDREL@$DISPLAY"

# Each user's session of this test: a private runtime directory, which is
# also the user's home. "shared" is a runtime directory open to all.
SESSIONS=$(mktemp -d)
testnet_on_exit "rm -rf '$SESSIONS'"
chmod 755 "$SESSIONS"
install -d -m 700 "$SESSIONS/root"
install -d -m 700 -o nobody -g nogroup "$SESSIONS/nobody"
install -d -m 1777 "$SESSIONS/shared"
# Copies that nobody can run wherever the build lies.
install -d -m 755 "$SESSIONS/bin"
cp "$ZENDREL" "$POST_MESSAGE" "$here/instance_peer.py" "$SESSIONS/bin/"
ZENDREL=$SESSIONS/bin/$(basename "$ZENDREL") POST_MESSAGE=$SESSIONS/bin/$(basename "$POST_MESSAGE")
PEER=(/usr/bin/python3 "$SESSIONS/bin/instance_peer.py")

# as USER COMMAND...: runs COMMAND as USER (root or nobody), in that user's session.
as() {
	local user=$1 session
	shift
	session=(env NO_AT_BRIDGE=1 DISPLAY="$DISPLAY" HOME="$SESSIONS/$user" XDG_RUNTIME_DIR="$SESSIONS/$user")
	if [ "$user" = root ]; then
		in_tool "${session[@]}" "$@"
	else
		in_tool setpriv --reuid=nobody --regid=nogroup --clear-groups "${session[@]}" "$@"
	fi
}

as nobody test -x "$ZENDREL" -a -x "$POST_MESSAGE" || skip "nobody cannot run the programs in $ZENDREL"

# start NAME USER [VARIABLE=VALUE...]: zendrel as USER, in the background;
# its exit code lands in $SHOTS/NAME.rc.
start() {
	local name=$1 user=$2
	shift 2
	rm -f "$SHOTS/$name.rc"
	(
		rc=0
		as "$user" env "$@" "$ZENDREL" >"$SHOTS/$name.log" 2>&1 || rc=$?
		echo $rc >"$SHOTS/$name.rc"
	) &
}

# shown NAME: the zendrel started as NAME runs and shows its window.
shown() {
	local pid
	for _ in $(seq 100); do
		[ ! -s "$SHOTS/$1.rc" ] || { echo "FAIL: $1 ended with exit code $(cat "$SHOTS/$1.rc")"; exit 1; }
		pid=$(program_pids zendrel)
		[ -n "$pid" ] && xdotool search --onlyvisible --pid "$pid" >/dev/null && return 0
		sleep 0.2
	done
	echo "FAIL: $1 shows no window"
	exit 1
}

# ended NAME: the zendrel started as NAME ended, with exit code 0.
ended() {
	local rc
	rc=$(wait_exit "$1" 20)
	[ "$rc" = 0 ] || { echo "FAIL: $1 ended with $rc"; exit 1; }
}

# expect WHAT GOT WANTED
expect() {
	[ "$2" = "$3" ] || { echo "FAIL: $1: got '$2', wanted '$3'"; exit 1; }
}

# post_as USER CLASS MESSAGE WPARAM [VARIABLE=VALUE...]: post_message as
# USER; sets RC to its exit code (124 when it hangs) and prints how long it took.
post_as() {
	local user=$1 class=$2 message=$3 wparam=$4 start
	shift 4
	start=$(date +%s%N)
	RC=0
	as "$user" env "$@" timeout 10 "$POST_MESSAGE" "$class" "$message" "$wparam" || RC=$?
	echo "  post_message as $user: exit code $RC after $((($(date +%s%N) - start) / 1000000)) ms"
}

# squat USER PATH MODE [OWNER]: a listener of USER at PATH, its socket file
# given to OWNER, in the background, for 60 s; its report lands in $SHOTS/squat.out.
squat() {
	rm -f "$SHOTS/squat.out"
	as "$1" "${PEER[@]}" squat "$2" 60 "$3" ${4:+"$4"} >"$SHOTS/squat.out" &
	SQUATTER=$!
	for _ in $(seq 50); do grep -q listening "$SHOTS/squat.out" 2>/dev/null && return 0; sleep 0.1; done
	echo "FAIL: the squatter does not listen"
	exit 1
}

# unsquat: ends the squatter; prints how many requests it got.
unsquat() {
	pkill -TERM -P "$SQUATTER" 2>/dev/null || true
	kill "$SQUATTER" 2>/dev/null || true
	wait "$SQUATTER" 2>/dev/null || true
	grep -c '^request' "$SHOTS/squat.out" || true
}

echo "another user's requests never reach the program"
start first root
shown first
path=$SESSIONS/root/quorlan-win32/$NAME
[ -S "$path" ] || { echo "FAIL: no socket at $path"; exit 1; }
answer=$(as nobody "${PEER[@]}" ask "$path" "post 273 103 0")
expect "nobody at root's socket" "$answer" "refused PermissionError"
post_as nobody zendrel 0x0111 103 XDG_RUNTIME_DIR="$SESSIONS/root"
expect "nobody's post_message naming root's runtime directory" "$RC" 1
sleep 1
shown first
post_as root zendrel 0 0
expect "root's post_message" "$RC" 0

echo "a second copy hands its launcher's startup id to the first, for the window that takes the keys"
id=launcher-1-host-zendrel-0_TIME42
rc=0
as root env DESKTOP_STARTUP_ID="$id" timeout 20 "$ZENDREL" >/dev/null 2>&1 || rc=$?
expect "the second copy's exit code" "$rc" 0
for _ in $(seq 25); do
	given=$(for w in $(xdotool search --onlyvisible --pid "$(program_pids zendrel)"); do
		xprop -id "$w" _NET_STARTUP_ID WM_NAME; done | grep -A1 -F "\"$id\"" | sed -n 's/^WM_NAME.* = //p')
	[ -n "$given" ] && break
	sleep 0.2
done
expect "the window given the startup id" "$given" '"EDIT ADDRESS"'
post_as root zendrel 0x0111 103
ended first

echo "a program takes no request from a peer of another user"
start second nobody
shown second
answer=$("${PEER[@]}" ask "$SESSIONS/nobody/quorlan-win32/$NAME" "post 273 103 0")
expect "root at nobody's socket" "$answer" closed
sleep 1
shown second
post_as nobody zendrel 0x0111 103
expect "nobody's post_message" "$RC" 0
ended second

echo "a socket of another user at the program's name is neither asked nor in the way"
# Its file is root's, or given to nobody to pass for the program's own.
for owner in root nobody; do
	squat root "$SESSIONS/nobody/quorlan-win32/$NAME" answer "$owner"
	post_as nobody zendrel 0x0111 103
	expect "nobody's post_message with root's socket, its file $owner's, at its name" "$RC" 1
	start third nobody
	shown third
	post_as nobody zendrel 0x0111 103
	expect "nobody's post_message to the program started over root's socket" "$RC" 0
	ended third
	expect "requests to root's socket" "$(unsquat)" 0
done

echo "a runtime directory that others can write in is not used"
as nobody install -d -m 777 "$SESSIONS/shared/quorlan-win32"
squat nobody "$SESSIONS/shared/quorlan-win32/$NAME" answer
start fourth root XDG_RUNTIME_DIR="$SESSIONS/shared"
shown fourth
post_as root zendrel 0x0111 103 XDG_RUNTIME_DIR="$SESSIONS/shared"
expect "root's post_message in the shared runtime directory" "$RC" 0
ended fourth
expect "requests to nobody's socket" "$(unsquat)" 0

echo "without a runtime directory, no link and no home of another user's lead to the channel's directory"
# root's zendrel, without a capability, can make a directory only in one of
# root's: a link to one, in nobody's home that root was given or in root's own,
# is not followed.
install -d -m 755 "$SESSIONS/target" "$SESSIONS/root-home"
install -d -m 755 -o nobody -g nogroup "$SESSIONS/nobody-home"
ln -s "$SESSIONS/target" "$SESSIONS/root-home/.cache"
as nobody ln -s "$SESSIONS/target" "$SESSIONS/nobody-home/.cache"
for home in nobody-home root-home; do
	start eighth root -u XDG_RUNTIME_DIR HOME="$SESSIONS/$home"
	shown eighth
	[ ! -e "$SESSIONS/target/quorlan-win32" ] || { echo "FAIL: with HOME $home the program made its directory through the link"; exit 1; }
	kill "$(program_pids zendrel)"
	wait_exit eighth 20 >/dev/null
done

echo "a socket left behind by a killed program is taken over"
start fifth root
shown fifth
kill -KILL "$(program_pids zendrel)"
wait_exit fifth 20 >/dev/null
[ -S "$path" ] || { echo "FAIL: the killed program left no socket at $path"; exit 1; }
post_as root zendrel 0 0
expect "root's post_message to the killed program" "$RC" 1
start sixth root
shown sixth
post_as root zendrel 0 0
expect "root's post_message to the program that took the socket over" "$RC" 0

echo "peers of the same user that say nothing hold up neither the program nor post_message"
as root "${PEER[@]}" silent "$path" 8 3 &
silent=$!
sleep 0.5
for _ in 1 2 3 4 5; do
	post_as root zendrel 0 0
	expect "root's post_message beside silent peers" "$RC" 0
	sleep 0.5
done
wait "$silent"
as root "${PEER[@]}" silent "$path" 3 60
shown sixth
post_as root zendrel 0x0111 103
expect "root's post_message after 60 silent peers" "$RC" 0
ended sixth

echo "a listener of the same user that never answers keeps nobody waiting"
squat root "$path" mute
post_as root zendrel 0 0
expect "root's post_message to a mute listener" "$RC" 1
start seventh root
shown seventh
kill "$(program_pids zendrel)"
wait_exit seventh 20 >/dev/null
unsquat >/dev/null
echo "PASS"
