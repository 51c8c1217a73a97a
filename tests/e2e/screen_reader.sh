#!/usr/bin/env bash
# The native programs as a blind technician hears them: Orca, the screen
# reader that Debian ships, on a desktop with a window manager, driven with
# the keyboard alone. What Orca says is checked step by step, as it handed it
# to speech-dispatcher: the dialogs before their fields, every field by its
# label on Tab, the log's new lines and the device's answer as they come,
# a flood that does not keep it talking, and both programs unharmed when the
# reader or the bus goes away.
. "$(dirname "$0")/setup.sh"
. "$E2E_DIR/atspi.sh"
. "$E2E_DIR/orca.sh"
. "$here/../lib/window_manager.sh"
atspi_up
testnet_on_exit "atspi_down; desktop_down"
window_manager_up openbox
orca_up
testnet_device_addressed

DEVICE=02:c4:5b:12:34:56
TARGET=10.213.0.77
HEARD=0

# lines: what Orca said since the last step.
lines() {
	tail -n "+$((HEARD + 1))" "$SPEECH"
}

# Orca's echo of the keys pressed, which comes or not with a key that is
# held with another.
KEY_ECHO='^(F2|tab|left shift|left alt|escape|return|f) $'

# spoken: what Orca said since the last step, without its echo of keys.
spoken() {
	lines | grep -Ev "$KEY_ECHO" || true
}

# quiet SECONDS: until Orca has said nothing new for a second; the time it
# last spoke, in seconds since the test began, is LAST_SPOKE.
quiet() {
	local deadline=$((SECONDS + $1)) count previous=-1 still=0
	while [ $SECONDS -lt "$deadline" ]; do
		count=$(wc -l <"$SPEECH")
		if [ "$count" = "$previous" ]; then
			still=$((still + 1))
			[ $still -lt 10 ] || return 0
		else
			still=0 previous=$count LAST_SPOKE=$SECONDS
		fi
		sleep 0.1
	done
	echo "FAIL: Orca still speaks after $1 s"
	lines | tail -n 20
	exit 1
}

# hear STEP: once Orca has said as much and finished, it said exactly the
# heredoc's lines for STEP, in this order and nothing else but its echo of
# keys; the next step starts after them.
hear() {
	local deadline=$((SECONDS + 30))
	cat >"$SHOTS/expected-$1.txt"
	while [ "$(spoken | wc -l)" -lt "$(wc -l <"$SHOTS/expected-$1.txt")" ] && [ $SECONDS -lt "$deadline" ]; do
		sleep 0.1
	done
	quiet 30
	spoken >"$SHOTS/said-$1.txt"
	diff -u "$SHOTS/expected-$1.txt" "$SHOTS/said-$1.txt" >"$SHOTS/said-$1.diff" ||
		{ echo "FAIL: at $1 Orca said otherwise:"; cat "$SHOTS/said-$1.diff"; exit 1; }
	HEARD=$(wc -l <"$SPEECH")
}

# hear_in_order STEP SECONDS LINE...: Orca says these lines in this order,
# among others, within SECONDS.
hear_in_order() {
	local step=$1 deadline=$((SECONDS + $2)) re=()
	shift 2
	for line in "$@"; do re+=("^$(sed 's/[][\.*^$]/\\&/g' <<<"$line")\$"); done
	until lines >"$SHOTS/said-$step.txt" && events_in_order "$SHOTS/said-$step.txt" "${re[@]}" >/dev/null; do
		[ $SECONDS -lt "$deadline" ] || { events_in_order "$SHOTS/said-$step.txt" "${re[@]}"; exit 1; }
		sleep 0.2
	done
}

# done_with STEP: what Orca says while the keys of STEP are typed is not
# checked; the next step starts once it is quiet.
done_with() {
	quiet 30
	lines >"$SHOTS/said-$1.txt"
	HEARD=$(wc -l <"$SPEECH")
}

done_with welcome

echo "Kelvory starts: its window and its log"
run_program kelvory "$KELVORY"
hear kelvory-start <<'SAID'
Kelvory frame.
Kelvory read only text.
SAID

echo "CONFIGURE: the dialog, then its first field"
keys F2
hear configure <<'SAID'
CONFIGURE dialog.
Ethernet address text.
02:c4:5b:00:00:00 selected.
SAID

echo "Tab and Shift+Tab: every field by its label, its role and its selected text"
keys Tab
hear tab-target <<'SAID'
Target IP Address text.
0.0.0.0 selected.
SAID
keys Tab
hear tab-host <<'SAID'
Host IP Address text.
0.0.0.0 selected.
SAID
keys Tab
hear tab-ok <<'SAID'
OK push button.
SAID
keys shift+Tab
hear back-host <<'SAID'
Host IP Address text.
0.0.0.0 selected.
SAID
keys shift+Tab
hear back-target <<'SAID'
Target IP Address text.
0.0.0.0 selected.
SAID
keys shift+Tab
hear back-ethernet <<'SAID'
Ethernet address text.
02:c4:5b:00:00:00 selected.
SAID
fill_configure "$DEVICE" "$TARGET" "$TOOL_IP"
done_with fill

echo "the device asks and stores its address: each new line spoken as it comes"
start_logged "$SHOTS/reader-store.log" ip netns exec "$NS_DEVICE" "$STANDIN" --bootp --mac "$DEVICE" --interval 700 \
	--count 40 --duration 40
device=$!
testnet_on_exit "kill $device 2>/dev/null"
wait_event "$SHOTS/reader-store.log" 20 "^request .*stored=$TARGET"
hear_in_order store 10 \
	"notification Request From: $DEVICE ...Storing address $TARGET." \
	"notification Request From: $DEVICE Address $TARGET stored."
# Once the device has said twice that it holds the address, the log shows
# that exchange twice.
until [ "$(grep -c "^request .*stored=$TARGET" "$SHOTS/reader-store.log")" -ge 2 ]; do sleep 0.1; done
kill $device; wait $device 2>/dev/null || true
done_with store

echo "say all reads the log as shown, a line at a time"
# Orca moves on to each next line when speech-dispatcher says the last one
# ended; on a busy machine it may stop before the last line.
keys KP_Add
hear_in_order say-all 30 "plus " "Request From: $DEVICE " "Address $TARGET stored. " "Request From: $DEVICE "
done_with say-all

echo "the menu by its items"
keys alt+f
hear menu <<'SAID'
File menu.
Configure.........
SAID
keys Escape Escape
done_with menu-closed

echo "1,000 requests a second of other devices for 10 s: Orca is quiet again soon after"
cc -O2 -o "$SHOTS/client" "$here/../../bench/client.c"
flood_began=$SECONDS
# Its own requests come from yet another device here, so none is answered.
in_device "$SHOTS/client" flood 10 1000 >"$SHOTS/reader-flood.txt" || true
grep -qE '^seconds=10 strangers_per_s=(9[0-9][0-9]|1000) ' "$SHOTS/reader-flood.txt" ||
	{ echo "FAIL: the flood did not run:"; cat "$SHOTS/reader-flood.txt"; exit 1; }
flood_end=$SECONDS
quiet 60
echo "Orca spoke its last $((LAST_SPOKE - flood_end)) s after the flood's end"
[ $((LAST_SPOKE - flood_end)) -le 5 ] || { echo "FAIL: Orca spoke on for $((LAST_SPOKE - flood_end)) s"; exit 1; }
lines >"$SHOTS/said-flood.txt"
echo "$(grep -c '^notification ' "$SHOTS/said-flood.txt") notices in $((flood_end - flood_began)) s of flood"
# The last notice holds the lines that the last change added, the newest
# request among them, as the log shows it.
atspi text kelvory 10 | tr -s ' ' >"$SHOTS/reader-shown.txt"
last=$(grep '^notification ' "$SHOTS/said-flood.txt" | tail -n 1)
newest=$(grep -o 'Request From: [0-9a-f:]*' "$SHOTS/reader-shown.txt" | tail -n 1)
[ -n "$newest" ] && [[ $last == *"$newest"* ]] ||
	{ echo "FAIL: Orca's last words '$last' are not the newest of the log as shown:"; cat "$SHOTS/reader-shown.txt"; exit 1; }
HEARD=$(wc -l <"$SPEECH")

echo "zendrel starts: the dialog, then its field, nothing twice"
restart_commands "$SHOTS/reader-commands.log"
run_program zendrel "$ZENDREL"
hear zendrel-start <<'SAID'
EDIT ADDRESS dialog.
IP Address text.
0.0.0.0 selected.
SAID

echo "an error box: an alert, its text and its button"
keys Escape
hear error-box <<'SAID'
alert Error.
Unable to open socket (10049)
OK push button.
SAID
keys Return
done_with box-closed

echo "the device's answer spoken as it comes"
keys F2
hear address <<'SAID'
EDIT ADDRESS dialog.
IP Address text.
0.0.0.0 selected.
SAID
type_text "$DEVICE_IP"
keys Return
answer=$("$STANDIN" --print-answer ver | tr -s '[:cntrl:] ' ' ' | sed 's/ *$//')
hear_in_order answer 15 "notification $answer."
done_with answer

echo "EDIT COMMAND LINE: its field by its label"
keys alt+m Down Down Down Down Down Return
hear_in_order command-line 15 "EDIT COMMAND LINE dialog." "Command Line text." "line 0 selected."
done_with command-line
keys Escape
done_with command-line-closed

echo "Orca restarted while a dialog is open: it reads the dialog, which still works"
keys F2
done_with address-again
kill -KILL "$ORCA_PID"; wait "$ORCA_PID" 2>/dev/null || true
orca_start orca-again
hear_in_order orca-again 30 "Screen reader on."
done_with orca-again
keys Escape
done_with address-closed

echo "the accessibility bus gone: both programs answer on, and say nothing on stderr"
kill -KILL "$ORCA_PID"; wait "$ORCA_PID" 2>/dev/null || true
[ -n "${ATSPI_PID:-}" ] && kill -- "-$ATSPI_PID"
restart_commands "$SHOTS/reader-commands.log"
keys r
wait_event "$SHOTS/reader-commands.log" 15 '^close conn=1 '
in_device "$STANDIN" --bootp --once --mac "$DEVICE" --interval 5000 >"$SHOTS/reader-last.log"
wait_event "$SHOTS/reader-last.log" 1 "^store address=$TARGET"
for program in kelvory zendrel; do
	[ ! -s "$SHOTS/$program.rc" ] || { echo "FAIL: $program ended ($(cat "$SHOTS/$program.rc"))"; exit 1; }
	[ ! -s "$SHOTS/$program.log" ] || { echo "FAIL: $program wrote on stderr:"; cat "$SHOTS/$program.log"; exit 1; }
done
echo "PASS"
