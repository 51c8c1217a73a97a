// The Ethernet address field's text: the six bytes are those of the first
// twelve hexadecimal digits, missing nibbles 0; they print to a text that
// parses back to them; and the parser writes into six bytes and no more.
#include <stdint.h>
#include <string.h>
#include "address.h"
#include "require.h"

// Plainly from the rules: gather the digits, then pack them two by two.
static void ExpectedBytes(const uint8_t *text, size_t size, unsigned char expected[ETHERNET_ADDRESS_SIZE])
{
	char digits[2 * ETHERNET_ADDRESS_SIZE + 1] = "000000000000";
	size_t n = 0;

	for (size_t i = 0; i < size && n < sizeof digits - 1; i++)
		if (text[i] != 0 && strchr("0123456789abcdefABCDEF", text[i]))
			digits[n++] = (char)text[i];
	for (int i = 0; i < ETHERNET_ADDRESS_SIZE; i++) {
		char pair[3] = { digits[2 * i], digits[2 * i + 1], 0 };
		expected[i] = (unsigned char)strtoul(pair, NULL, 16);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	unsigned char *address = new unsigned char[ETHERNET_ADDRESS_SIZE];	// AddressSanitizer guards its end
	unsigned char expected[ETHERNET_ADDRESS_SIZE], again[ETHERNET_ADDRESS_SIZE];
	char printed[ADDRESS_TEXT_SIZE];

	ParseEthernetAddress((const char *)data, (int)size, address);
	ExpectedBytes(data, size, expected);
	REQUIRE(memcmp(address, expected, ETHERNET_ADDRESS_SIZE) == 0);
	PrintEthernetAddress(printed, sizeof printed, address);
	ParseEthernetAddress(printed, (int)strlen(printed), again);
	REQUIRE(memcmp(address, again, ETHERNET_ADDRESS_SIZE) == 0);
	delete[] address;
	return 0;
}
