// A datagram on the BOOTP server port, evaluated in an exactly 512-byte
// buffer with any received length and any settings. The stored address is
// checked against a plain option walk written here from the rules, the
// verdict against the acceptance conditions, the reply byte by byte.
//
// Input: a flags byte (bit 0: the settings name the request's own Ethernet
// address; bit 1: store rather than erase), the received length (4 bytes),
// the target and host addresses (4 bytes each), the settings' Ethernet
// address (6 bytes), then the buffer's bytes, zero where the input ends.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include "bootp.h"
#include "msglog.h"
#include "require.h"

enum { HEADER_SIZE = 1 + 4 + 4 + 4 + ETHERNET_ADDRESS_SIZE };

// Byte `position` of the vendor area, counted from message byte 236; false
// where that lies past the buffer, and the sub-option walk stops there.
static bool VendorByte(const unsigned char *message, int position, int *byte)
{
	if (BOOTP_VEND + position >= BOOTP_BUFFER_SIZE)
		return false;
	*byte = message[BOOTP_VEND + position];
	return true;
}

static uint32_t SubOptionAddress(const unsigned char *message, int p, uint32_t result)
{
	int length = message[BOOTP_VEND + p + 1];

	for (int s = 0; s < length;) {
		int code, size, b[4];
		if (!VendorByte(message, p + 2 + s, &code) || !VendorByte(message, p + 3 + s, &size))
			return result;
		if (code == SUBOPT_STORED_ADDRESS) {
			for (int k = 0; k < 4; k++)
				if (!VendorByte(message, p + 4 + s + k, &b[k]))
					return result;
			result = (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | (uint32_t)b[3];
		}
		s += 2 + size;
	}
	return result;
}

static uint32_t ExpectedStoredAddress(const unsigned char *message)
{
	uint32_t result = 0;

	for (int p = 4; p < 64;) {
		int code = message[BOOTP_VEND + p], length = message[BOOTP_VEND + p + 1];
		if (code == 255)
			break;
		if (code == 43)
			result = SubOptionAddress(message, p, result);
		p += 2 + length;
	}
	return result;
}

static std::string Line(int i)
{
	return std::string(messageLog.lines[i], (size_t)messageLog.lengths[i]);
}

static std::string Format(const char *format, uint32_t a)
{
	char text[LOG_LINE_SIZE];
	snprintf(text, sizeof text, format, (int)(a >> 24), (int)(a >> 16 & 255), (int)(a >> 8 & 255), (int)(a & 255));
	return text;
}

static std::string ExpectedDecision(uint32_t stored, const BootpSettings *settings)
{
	if (settings->storeAddress)
		return Format(stored == settings->targetIp ? "Address %d.%d.%d.%d stored." : "...Storing address %d.%d.%d.%d",
			      settings->targetIp);
	return stored != 0 ? "...Erasing Stored address" : "Address erased.";
}

static void CheckLog(const unsigned char *message, const std::string before[4], bool matches, uint32_t stored,
		     const BootpSettings *settings)
{
	char from[LOG_LINE_SIZE];
	const unsigned char *c = message + BOOTP_CHADDR;

	snprintf(from, sizeof from, "Request From:  %02x:%02x:%02x:%02x:%02x:%02x", c[0], c[1], c[2], c[3], c[4], c[5]);
	REQUIRE(Line(0) == before[2] && Line(1) == before[3]);
	REQUIRE(Line(2) == from);
	REQUIRE(Line(3) == (matches ? ExpectedDecision(stored, settings) : "Ethernet address does not match.  IP not assigned."));
}

// Every byte of the reply is the received one except those the reply sets.
static void CheckReply(const unsigned char *reply, const unsigned char *received, const BootpSettings *settings)
{
	unsigned char expected[BOOTP_BUFFER_SIZE];
	static const unsigned char store[6] = { 43, 3, 3, 1, 0, 255 };

	memcpy(expected, received, sizeof expected);
	expected[BOOTP_OP] = 2;
	expected[BOOTP_HOPS] = 0;
	PutBootpAddress(expected + BOOTP_YIADDR, settings->targetIp);
	expected[BOOTP_FILE] = 0;
	memcpy(expected + 240, store, sizeof store);
	expected[244] = settings->storeAddress ? 1 : 2;
	REQUIRE(memcmp(reply, expected, sizeof expected) == 0);
	SetReplyServerAddress((unsigned char *)reply, settings->hostIp);
	PutBootpAddress(expected + BOOTP_SIADDR, settings->hostIp);
	REQUIRE(memcmp(reply, expected, sizeof expected) == 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	unsigned char received[BOOTP_BUFFER_SIZE];
	BootpSettings settings;
	int32_t length;
	std::string before[4] = { "one", "two", "three", "four" };

	if (size < HEADER_SIZE)
		return 0;
	unsigned char *message = new unsigned char[BOOTP_BUFFER_SIZE];	// AddressSanitizer guards both ends
	memcpy(&length, data + 1, 4);
	memcpy(&settings.targetIp, data + 5, 4);
	memcpy(&settings.hostIp, data + 9, 4);
	memset(message, 0, BOOTP_BUFFER_SIZE);
	memcpy(message, data + HEADER_SIZE, size - HEADER_SIZE < BOOTP_BUFFER_SIZE ? size - HEADER_SIZE : BOOTP_BUFFER_SIZE);
	memcpy(settings.ethernetAddress, data[0] & 1 ? message + BOOTP_CHADDR : data + 13, ETHERNET_ADDRESS_SIZE);
	settings.storeAddress = data[0] & 2;
	memcpy(received, message, sizeof received);
	memset(&messageLog, 0, sizeof messageLog);
	for (const std::string &line : before)
		LogPrintf("%s", line.c_str());

	uint32_t stored = FindStoredAddress(message);
	REQUIRE(stored == ExpectedStoredAddress(message));
	REQUIRE(memcmp(message, received, sizeof received) == 0);
	bool request = message[0] == 1 && message[1] == 1 && message[2] == 6 && length >= 300;
	bool matches = memcmp(message + BOOTP_CHADDR, settings.ethernetAddress, ETHERNET_ADDRESS_SIZE) == 0;
	bool reply = EvaluateBootpRequest(message, length, &settings);
	REQUIRE(reply == (request && matches));
	if (request)
		CheckLog(received, before, matches, stored, &settings);
	else
		for (int i = 0; i < 4; i++)
			REQUIRE(Line(i) == before[i]);
	if (reply)
		CheckReply(message, received, &settings);
	else
		REQUIRE(memcmp(message, received, sizeof received) == 0);
	delete[] message;
	return 0;
}
