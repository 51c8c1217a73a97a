# The private test network, wired like a technician's desk: the tool's side
# and the device's side of a direct cable (a veth pair between two network
# namespaces). The tool's adapter has a static address and no gateway, so
# there is no default route; the device's side holds no IPv4 address, as a
# device that asks for one by BOOTP. Source it, then call testnet_up.
#
# testnet_up exports NS_TOOL, NS_DEVICE, TOOL_LINK, DEVICE_LINK, TOOL_IP and
# DEVICE_IP; on exit, whatever the path, the shell's background jobs and
# everything still running in any of the namespaces are killed, quietly, and
# the namespaces deleted. testnet_on_exit CMD runs CMD first at that moment.
# Further calls change the desk:
#   testnet_device_addressed   the device holds DEVICE_IP (its command service)
#   testnet_second_adapter     the tool gets an office adapter with the default route
#   testnet_windows_broadcast  the route for 255.255.255.255 that Windows holds
TESTNET_EXIT=()

testnet_on_exit() {
	TESTNET_EXIT+=("$*")
}

testnet_down() {
	local cmd ns pid jobs
	trap - EXIT INT TERM
	for cmd in "${TESTNET_EXIT[@]}"; do eval "$cmd" || true; done
	TESTNET_EXIT=()
	# The shell's own background jobs go first, out of its job table, so that
	# neither it nor a subshell waiting on a program reports that program's kill.
	jobs=$(jobs -p)
	disown -a
	# shellcheck disable=SC2086 # one pid a word
	[ -z "$jobs" ] || kill -9 $jobs 2>/dev/null || true
	for ns in ${NS_TOOL:-} ${NS_DEVICE:-} ${NS_OFFICE:-}; do
		for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
		ip netns delete "$ns" 2>/dev/null || true
	done
	NS_TOOL= NS_DEVICE= NS_OFFICE=
}

testnet_up() {
	if [ "$(id -u)" -ne 0 ]; then
		echo "testnet: needs root (or CAP_NET_ADMIN) to create network namespaces" >&2
		return 1
	fi
	TESTNET_TAG="qz$$$RANDOM"
	export NS_TOOL="${TESTNET_TAG}t" NS_DEVICE="${TESTNET_TAG}d" TOOL_LINK="${TESTNET_TAG}a" \
		DEVICE_LINK="${TESTNET_TAG}b" TOOL_IP=10.213.0.1 DEVICE_IP=10.213.0.2
	trap testnet_down EXIT
	trap 'exit 130' INT TERM
	ip netns add "$NS_TOOL"
	ip netns add "$NS_DEVICE"
	ip link add "$TOOL_LINK" netns "$NS_TOOL" type veth peer name "$DEVICE_LINK" netns "$NS_DEVICE"
	testnet_side "$NS_TOOL" "$TOOL_LINK" "$TOOL_IP/24"
	testnet_side "$NS_DEVICE" "$DEVICE_LINK"
}

# testnet_side NS LINK [ADDRESS/PREFIX]
testnet_side() {
	ip -n "$1" link set lo up
	[ -z "${3:-}" ] || ip -n "$1" addr add "$3" dev "$2"
	ip -n "$1" link set "$2" up
}

testnet_device_addressed() {
	ip -n "$NS_DEVICE" addr add "$DEVICE_IP/24" dev "$DEVICE_LINK"
}

# A second adapter on the tool's side, to an office network whose gateway
# (OFFICE_GATEWAY, in NS_OFFICE) holds the tool's default route, as a laptop
# on Wi-Fi or a desk with two network cards has it.
testnet_second_adapter() {
	export NS_OFFICE="${TESTNET_TAG}o" TOOL_OFFICE_LINK="${TESTNET_TAG}c" OFFICE_LINK="${TESTNET_TAG}e" \
		TOOL_OFFICE_IP=10.214.0.1 OFFICE_GATEWAY=10.214.0.254
	ip netns add "$NS_OFFICE"
	ip link add "$TOOL_OFFICE_LINK" netns "$NS_TOOL" type veth peer name "$OFFICE_LINK" netns "$NS_OFFICE"
	testnet_side "$NS_TOOL" "$TOOL_OFFICE_LINK" "$TOOL_OFFICE_IP/24"
	testnet_side "$NS_OFFICE" "$OFFICE_LINK" "$OFFICE_GATEWAY/24"
	ip -n "$NS_TOOL" route add default via "$OFFICE_GATEWAY"
}

# Windows routes the limited broadcast on-link by a route of its own; a
# Windows program under Wine meets Linux's routing table, which needs it.
testnet_windows_broadcast() {
	ip -n "$NS_TOOL" route add 255.255.255.255/32 dev "$TOOL_LINK"
}

# in_tool CMD... and in_device CMD...: run on one side, with the caller's
# environment (an Xvfb display started outside is reached over its socket file).
# A process to be killed later is started with ip netns exec itself, so that $!
# is its own pid and not that of a subshell.
in_tool() {
	ip netns exec "$NS_TOOL" "$@"
}

in_device() {
	ip netns exec "$NS_DEVICE" "$@"
}
