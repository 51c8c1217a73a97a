#!/usr/bin/env bash
# The native programs as a screen reader reads them, through a private D-Bus
# session and AT-SPI: the fields of every dialog named by their labels, the
# client area's text as drawn, and a new log line announced as it comes.
. "$(dirname "$0")/setup.sh"
. "$E2E_DIR/atspi.sh"
atspi_up
testnet_on_exit "atspi_down; desktop_down"
testnet_device_addressed

DEVICE=02:c4:5b:12:34:56
TARGET=10.213.0.77

# same NAME FILE: FILE holds what the heredoc says, or the test fails.
same() {
	diff -u - "$2" >"$SHOTS/$1.diff" || { echo "FAIL: $1 reads otherwise:"; cat "$SHOTS/$1.diff"; exit 1; }
}

echo "Kelvory's guide, a line at a time"
run_program kelvory "$KELVORY"
atspi text kelvory 60 "Getting Started:" >"$SHOTS/a11y-guide.txt"
printf '%s\n' "Getting Started: " \
	"    Open the File Menu and Configure.  Select OK to apply the" \
	"    configuration.  Attach the Quorlan to the network and" \
	"    apply power.  Do NOT remove power while Storing or Erasing." | same a11y-guide "$SHOTS/a11y-guide.txt"

echo "CONFIGURE: each field named by the text before it"
keys F2
atspi dialog kelvory CONFIGURE 15 >"$SHOTS/a11y-configure.txt"
same a11y-configure "$SHOTS/a11y-configure.txt" <<'TEXT'
dialog 'CONFIGURE'
label 'Ethernet address' for ['Ethernet address']
field 'Ethernet address' labelled by ['Ethernet address']
label 'Target IP Address' for ['Target IP Address']
field 'Target IP Address' labelled by ['Target IP Address']
label 'Host IP Address' for ['Host IP Address']
field 'Host IP Address' labelled by ['Host IP Address']
radio button 'Store IP'
radio button 'Erase IP'
push button 'OK'
push button 'Cancel'
TEXT
fill_configure "$DEVICE" "$TARGET" 10.213.0.1

echo "the device stores its address; the log line that says so is announced"
start_logged "$SHOTS/a11y-events.txt" "$ATSPI_PYTHON" "$E2E_DIR/atspi_client.py" listen kelvory 60
listener=$!
wait_event "$SHOTS/a11y-events.txt" 10 '^listening'
start_logged "$SHOTS/a11y-store.log" ip netns exec "$NS_DEVICE" "$STANDIN" --bootp --mac "$DEVICE" --interval 700 \
	--count 40 --duration 40
device=$!
wait_event "$SHOTS/a11y-store.log" 20 "^request .*stored=$TARGET"
atspi text kelvory 10 "Address $TARGET stored." >"$SHOTS/a11y-stored.txt"
grep -q "^ *Request From:  $DEVICE *\$" "$SHOTS/a11y-stored.txt" ||
	{ echo "FAIL: no request line in"; cat "$SHOTS/a11y-stored.txt"; exit 1; }
wait_event "$SHOTS/a11y-events.txt" 10 "^insert .*text='Address ${TARGET//./\\.} stored\.\\\\n'"
kill $device $listener; wait $device $listener 2>/dev/null || true

echo "zendrel: the address and command-line fields, the answer to ver"
restart_commands "$SHOTS/a11y-commands.log"
run_program zendrel "$ZENDREL"
atspi dialog zendrel "EDIT ADDRESS" 60 >"$SHOTS/a11y-address.txt"
same a11y-address "$SHOTS/a11y-address.txt" <<'TEXT'
dialog 'EDIT ADDRESS'
label 'IP Address' for ['IP Address']
field 'IP Address' labelled by ['IP Address']
push button 'OK'
push button 'Cancel'
TEXT

echo "a message box: an alert named by its caption"
# Cancel at the first start runs ver towards 0.0.0.0.
keys Escape
atspi dialog zendrel Error 30 >"$SHOTS/a11y-box.txt"
same a11y-box "$SHOTS/a11y-box.txt" <<'TEXT'
alert 'Error'
push button 'Close'
text 'Error'
text 'Unable to open socket (10049)'
push button 'OK'
TEXT
keys Return
keys F2
atspi dialog zendrel "EDIT ADDRESS" 30 >/dev/null
type_text "$DEVICE_IP"
keys Return
"$STANDIN" --print-answer ver >"$SHOTS/a11y-ver.bin"
atspi answer zendrel 30 "$SHOTS/a11y-ver.bin"
keys alt+m Down Down Down Down Down Return
atspi dialog zendrel "EDIT COMMAND LINE" 30 >"$SHOTS/a11y-line.txt"
same a11y-line "$SHOTS/a11y-line.txt" <<'TEXT'
dialog 'EDIT COMMAND LINE'
label 'Command Line' for ['Command Line']
field 'Command Line' labelled by ['Command Line']
push button 'OK'
push button 'Cancel'
TEXT
keys Escape
wait_event "$SHOTS/a11y-commands.log" 15 '^close conn=2 '

echo "every byte value: one character a cell, valid UTF-8 on the bus"
restart_commands "$SHOTS/a11y-commands.log" --byte-values
keys r
wait_event "$SHOTS/a11y-commands.log" 15 '^close conn=1 '
"$ATSPI_PYTHON" -c 'import sys; sys.stdout.buffer.write(bytes(range(256)))' >"$SHOTS/a11y-bytes.bin"
atspi answer zendrel 30 "$SHOTS/a11y-bytes.bin"

echo "PASS"
