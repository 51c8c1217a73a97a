#!/usr/bin/env bash
# Kelvory, either build, under a flood of 100,000 hostile datagrams from the
# device's side while the configured device asks to store its address: the
# tool stays up, shows no box, answers the device once the flood ends, and
# does not grow. Prints the resident size before and after, and how long
# the device waited for its answer after the flood.
. "$(dirname "$0")/setup.sh"

DEVICE=02:c4:5b:12:34:56
TARGET=10.213.0.77

# rss_kb NAME: resident kilobytes of program NAME in this test's namespace
# (under Wine with its wineserver).
rss_kb() {
	local pid
	for pid in $(program_pids "$1"); do
		awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"
	done | awk '{ kb += $1 } END { print kb + 0 }'
}

# now_ms: the time in milliseconds.
now_ms() {
	echo $(( ${EPOCHREALTIME/./} / 1000 ))
}

run_program kelvory "$KELVORY"
wait_text kelvory-started 60 "Getting Started:"
keys F2
wait_text kelvory-configure 15 "CONFIGURE" "Ethernet address"
fill_configure "$DEVICE" "$TARGET" "$TOOL_IP"

echo "before the flood, the device stores its address"
in_device "$STANDIN" --bootp --once --mac "$DEVICE" --interval 5000 >"$SHOTS/flood-before.log"
wait_event "$SHOTS/flood-before.log" 1 "^store address=$TARGET"
sleep 1
before=$(rss_kb kelvory)

echo "the flood, with the device asking all along"
start_logged "$SHOTS/flood-device.log" ip netns exec "$NS_DEVICE" "$STANDIN" --bootp --mac "$DEVICE" --interval 200 \
	--count 600 --duration 120
device=$!
testnet_on_exit "kill $device 2>/dev/null"
wait_event "$SHOTS/flood-device.log" 10 '^request '
in_device python3 "$here/bootp_flood.py" --link "$DEVICE_LINK" --device "$DEVICE" --count 100000 --seconds 60
flood_end=$(now_ms)
lines=$(wc -l <"$SHOTS/flood-device.log")
echo "during the flood the device got $(grep -c '^reply ' "$SHOTS/flood-device.log") replies"

echo "after the flood the device is answered and stores its address"
until tail -n "+$((lines + 1))" "$SHOTS/flood-device.log" | grep -q "^reply .*yiaddr=$TARGET .*command=1"; do
	[ $(($(now_ms) - flood_end)) -lt 20000 ] || { echo "FAIL: no reply for the device after the flood"; exit 1; }
	sleep 0.02
done
echo "first reply to the device $(($(now_ms) - flood_end)) ms after the flood ended"
wait_event "$SHOTS/flood-device.log" 10 "^request .*stored=$TARGET"
[ ! -s "$SHOTS/kelvory.rc" ] || { echo "FAIL: the tool ended ($(cat "$SHOTS/kelvory.rc"))"; exit 1; }
wait_text kelvory-flooded 10 "Request From:  $DEVICE" "Address $TARGET stored."
if grep -qiE 'error|unable' "$SHOTS/kelvory-flooded.txt"; then
	echo "FAIL: a box after the flood ($SHOTS/kelvory-flooded.png)"; exit 1
fi
kill $device; wait $device 2>/dev/null || true
sleep 1
after=$(rss_kb kelvory)
echo "resident size: $before kB before the flood, $after kB after"
[ "$after" -lt $((before + 4096)) ] || { echo "FAIL: the tool grew by $((after - before)) kB"; exit 1; }
echo "PASS"
