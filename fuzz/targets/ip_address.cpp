// The IPv4 address field's text: whatever the parser returns prints to a text
// that parses back to the same value, and a text with any character other
// than digits, dots and blanks is never accepted.
#include <stdint.h>
#include <string.h>
#include "address.h"
#include "require.h"

static bool OnlyDigitsDotsBlanks(const uint8_t *text, size_t size)
{
	for (size_t i = 0; i < size; i++)
		if (!(text[i] >= '0' && text[i] <= '9') && text[i] != '.' && text[i] != ' ')
			return false;
	return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char printed[ADDRESS_TEXT_SIZE];
	uint32_t address = ParseIpAddress((const char *)data, (int)size);

	if (address == 0)
		return 0;	// 0.0.0.0 stands for a text that was not accepted
	REQUIRE(OnlyDigitsDotsBlanks(data, size));
	PrintIpAddress(printed, sizeof printed, address);
	REQUIRE(ParseIpAddress(printed, (int)strlen(printed)) == address);
	return 0;
}
