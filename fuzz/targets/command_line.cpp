// The command-line field's text (at most 19 characters, as the dialog reads
// it): the line request is four zero bytes, the text, "\r\nexit\r\n", and its
// length counts exactly those bytes.
#include <stdint.h>
#include <string.h>
#include "command.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const char zeros[4] = { 0 };
	size_t n = strnlen((const char *)data, size < COMMAND_LINE_SIZE - 1 ? size : COMMAND_LINE_SIZE - 1);

	memcpy(CommandLine, data, n);
	CommandLine[n] = 0;
	int length = FormatLineRequest();
	REQUIRE(length == (int)n + 12);
	REQUIRE(memcmp(LineRequest, zeros, 4) == 0);
	REQUIRE(memcmp(LineRequest + 4, data, n) == 0);
	REQUIRE(memcmp(LineRequest + 4 + n, "\r\nexit\r\n", 8) == 0);
	return 0;
}
