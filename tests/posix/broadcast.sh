#!/usr/bin/env bash
# Runs the broadcast tests in the tool's namespace of a test network with two
# adapters: the device's link (no address on the device's side) and the
# office's link, whose gateway the tests make the default route or not.
#   broadcast.sh TEST_PROGRAM [gtest arguments]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$ROOT/tests/lib/skip.sh"
. "$ROOT/tests/net/testnet.sh"

[ $# -ge 1 ] && [ -x "$1" ] || { echo "usage: $0 TEST_PROGRAM [gtest arguments]" >&2; exit 2; }
need_root
testnet_up
testnet_second_adapter
in_tool env NS_DEVICE="$NS_DEVICE" DEVICE_LINK="$DEVICE_LINK" NS_OFFICE="$NS_OFFICE" OFFICE_LINK="$OFFICE_LINK" \
	TOOL_IP="$TOOL_IP" TOOL_OFFICE_IP="$TOOL_OFFICE_IP" OFFICE_GATEWAY="$OFFICE_GATEWAY" "$@"
