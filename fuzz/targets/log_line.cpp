// Lines of any length written into the message log, one after another: the
// bottom line is the first 79 characters, the others move up by exactly
// their own characters, and nothing outside the four slots changes.
//
// Input: lines, each a length byte (times 4, so that lines reach past the
// slot) and then up to that many bytes; a zero byte ends a line's text.
#include <stdint.h>
#include <string.h>
#include <string>
#include "msglog.h"
#include "require.h"

static void CheckScroll(const MessageLog *before, const std::string &text)
{
	const MessageLog *log = &messageLog;
	int length = text.size() < LOG_LINE_SIZE - 1 ? (int)text.size() : LOG_LINE_SIZE - 1;

	for (int i = 0; i < LOG_LINE_COUNT - 1; i++) {
		int moved = before->lengths[i + 1];
		REQUIRE(log->lengths[i] == moved);
		REQUIRE(memcmp(log->lines[i], before->lines[i + 1], (size_t)moved) == 0);
		// The slot's tail keeps what it held.
		REQUIRE(memcmp(log->lines[i] + moved, before->lines[i] + moved, (size_t)(LOG_LINE_SIZE - moved)) == 0);
	}
	REQUIRE(log->lengths[LOG_LINE_COUNT - 1] == length);
	REQUIRE(memcmp(log->lines[LOG_LINE_COUNT - 1], text.data(), (size_t)length) == 0);
	REQUIRE(log->lines[LOG_LINE_COUNT - 1][length] == 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	memset(&messageLog, 0, sizeof messageLog);
	for (size_t at = 0; at < size;) {
		size_t length = (size_t)data[at++] * 4;
		if (length > size - at)
			length = size - at;
		std::string text((const char *)data + at, strnlen((const char *)data + at, length));
		at += length;
		MessageLog before = messageLog;
		LogPrintf("%s", text.c_str());
		CheckScroll(&before, text);
	}
	return 0;
}
