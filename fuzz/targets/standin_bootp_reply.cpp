// A datagram on the stand-in's BOOTP client port, in a buffer of exactly its
// length: the verdict follows the checks in their order, and the store
// command is the one a plain walk of the option lists finds, with no guess
// from an option cut short. The request the stand-in builds from the same
// input reports its address to the tool's own reader.
//
// Input: the stand-in's Ethernet address (6 bytes) and xid (4 bytes), then
// the datagram.
#include <stdint.h>
#include <string.h>
#include <vector>
#include "bootp_client.h"
#include "require.h"

enum { HEADER_SIZE = ETHERNET_ADDRESS_SIZE + 4 };

// A list of code, length, data entries in [begin, end); with `pad`, code 0 is
// a lone byte. Calls found(data, length) for each entry of `code` that fits.
template <typename Found>
static void WalkList(const unsigned char *bytes, int begin, int end, bool pad, int code, Found found)
{
	int at = begin;

	while (at < end && !(pad && bytes[at] == 255)) {
		if (pad && bytes[at] == 0) {
			at++;
			continue;
		}
		if (at + 2 > end || at + 2 + bytes[at + 1] > end)
			return;
		if (bytes[at] == code)
			found(bytes + at + 2, (int)bytes[at + 1]);
		at += 2 + bytes[at + 1];
	}
}

static int ExpectedCommand(const unsigned char *message)
{
	int command = STORE_COMMAND_NONE;

	WalkList(message + BOOTP_VEND, 4, VEND_SIZE, true, OPT_VENDOR, [&](const unsigned char *option, int length) {
		WalkList(option, 0, length, false, SUBOPT_STORE_COMMAND, [&](const unsigned char *value, int size) {
			if (size >= 1)
				command = value[0];
		});
	});
	return command;
}

static ReplyVerdict ExpectedVerdict(const unsigned char *message, int length, const unsigned char *mac, uint32_t xid)
{
	if (length < BOOTP_MESSAGE_SIZE)
		return REPLY_SHORT;
	if (message[BOOTP_OP] != BOOTREPLY)
		return REPLY_OP;
	if (GetBootpAddress(message + BOOTP_XID) != xid)
		return REPLY_XID;
	return memcmp(message + BOOTP_CHADDR, mac, ETHERNET_ADDRESS_SIZE) == 0 ? REPLY_MATCHED : REPLY_CHADDR;
}

static void CheckRequest(const unsigned char *mac, uint32_t xid)
{
	std::vector<unsigned char> request(BOOTP_BUFFER_SIZE);

	BuildBootpRequest(request.data(), mac, xid, xid);
	REQUIRE(FindStoredAddress(request.data()) == xid);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	BootpReply reply;
	uint32_t xid;

	if (size < HEADER_SIZE)
		return 0;
	const unsigned char *mac = data;
	memcpy(&xid, data + ETHERNET_ADDRESS_SIZE, 4);
	std::vector<unsigned char> message(data + HEADER_SIZE, data + size);	// exactly the datagram
	int length = (int)message.size();
	ReplyVerdict verdict = ReadBootpReply(message.data(), length, mac, xid, &reply);
	REQUIRE(verdict == ExpectedVerdict(message.data(), length, mac, xid));
	if (verdict == REPLY_MATCHED) {
		REQUIRE(reply.xid == xid);
		REQUIRE(reply.yiaddr == GetBootpAddress(message.data() + BOOTP_YIADDR));
		REQUIRE(reply.siaddr == GetBootpAddress(message.data() + BOOTP_SIADDR));
		REQUIRE(reply.command == ExpectedCommand(message.data()));
	}
	CheckRequest(mac, xid);
	return 0;
}
