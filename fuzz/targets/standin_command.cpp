// What a client sends to the stand-in's command service, as one stream: the
// lines the parser gathers are those of a plain splitter written here, and
// each line's event text and answer stay inside their buffers.
//
// Input: the stretch size of the last line's answer (first byte, times 16),
// then the stream.
#include <ctype.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>
#include "answers.h"
#include "command_parser.h"
#include "require.h"

// Skip four zero-terminated start-up strings; then zero bytes are dropped,
// LF ends a line, a line keeps its first 255 characters less a final CR.
static std::vector<std::string> ExpectedLines(const uint8_t *data, size_t size)
{
	std::vector<std::string> lines;
	std::string line;
	int startup = STARTUP_STRING_COUNT;

	for (size_t i = 0; i < size; i++) {
		if (startup > 0)
			startup -= data[i] == 0;
		else if (data[i] == '\n') {
			line.resize(line.size() < COMMAND_TEXT_SIZE - 1 ? line.size() : COMMAND_TEXT_SIZE - 1);
			if (!line.empty() && line.back() == '\r')
				line.pop_back();
			lines.push_back(line);
			line.clear();
		} else if (data[i] != 0)
			line += (char)data[i];
	}
	return lines;
}

static void CheckEventText(const char *line)
{
	char text[COMMAND_TEXT_SIZE];

	PrintCommandText(text, sizeof text, line);
	REQUIRE(strlen(text) == strlen(line));
	for (size_t i = 0; text[i]; i++)
		REQUIRE(isgraph((unsigned char)line[i]) ? text[i] == line[i] : text[i] == '_');
}

// The answer to a line; stretched too when `stretch` is not 0.
static void CheckAnswer(const char *line, int stretch)
{
	std::vector<char> text(ANSWER_TEXT_SIZE), out((size_t)stretch);
	int length = FormatAnswer(text.data(), ANSWER_TEXT_SIZE, line);

	REQUIRE(length >= 0 && length < ANSWER_TEXT_SIZE);
	REQUIRE(length == 0 || (text[(size_t)length - 2] == '\r' && text[(size_t)length - 1] == '\n'));
	if (length == 0 || stretch == 0)
		return;
	StretchAnswer(out.data(), stretch, text.data(), length);
	for (int i = 0; i < stretch - 2; i++)
		REQUIRE(out[(size_t)i] == text[(size_t)(i % length)]);
	REQUIRE(stretch < 2 || (out[(size_t)stretch - 2] == '\r' && out[(size_t)stretch - 1] == '\n'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	CommandParser parser;
	size_t next = 0;

	if (size < 1)
		return 0;
	std::vector<std::string> expected = ExpectedLines(data + 1, size - 1);
	StartCommandParser(&parser);
	for (size_t i = 1; i < size; i++) {
		if (!TakeCommandByte(&parser, data[i]))
			continue;
		REQUIRE(next < expected.size() && parser.line == expected[next]);
		next++;
		CheckEventText(parser.line);
		CheckAnswer(parser.line, next == expected.size() ? data[0] * 16 : 0);
	}
	REQUIRE(next == expected.size());
	return 0;
}
