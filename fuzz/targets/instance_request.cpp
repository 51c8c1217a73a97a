// What another process sends to a window's single-instance socket, in
// pieces as the socket hands them over: the line gathered is the input up to
// its first newline while that fits, the reader never takes more, and a
// request is taken only in the exact form that PostMessageA writes it.
//
// Input: the size of the pieces (first byte, 1 to 16), then the bytes.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include "instance_request.h"
#include "require.h"

static LineProgress Expected(const char *data, size_t size, std::string *line)
{
	const char *end = (const char *)memchr(data, '\n', size);
	size_t length = end ? (size_t)(end - data) : size;

	if (length >= INSTANCE_LINE_MAX)
		return LineProgress::Overflow;
	line->assign(data, length);
	return end ? LineProgress::Complete : LineProgress::Partial;
}

static std::string Written(const InstanceRequest &r)
{
	static const char *const words[] = { "", "front", "restore", "iconic" };
	char post[INSTANCE_LINE_MAX];

	if (r.kind == RequestKind::Front && !r.token.empty())
		return "front " + r.token;
	if (r.kind != RequestKind::Post)
		return words[(int)r.kind];
	snprintf(post, sizeof post, "post %u %lu %ld", r.message, r.wParam, r.lParam);
	return post;
}

// Every request that can be written is read back as it was.
static void CheckRoundTrip(const uint8_t *data, size_t size)
{
	InstanceRequest r = { RequestKind::Post, 0, 0, 0, "" };

	if (size < sizeof r.message + sizeof r.wParam + sizeof r.lParam)
		return;
	memcpy(&r.message, data, sizeof r.message);
	memcpy(&r.wParam, data + sizeof r.message, sizeof r.wParam);
	memcpy(&r.lParam, data + sizeof r.message + sizeof r.wParam, sizeof r.lParam);
	InstanceRequest back = ParseInstanceRequest(Written(r));
	REQUIRE(back.kind == RequestKind::Post && back.message == r.message && back.wParam == r.wParam &&
		back.lParam == r.lParam);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string line, expected;
	LineProgress progress = LineProgress::Partial;

	if (size < 1)
		return 0;
	size_t piece = data[0] % 16 + 1;
	const char *bytes = (const char *)data + 1;
	size_t count = size - 1;
	for (size_t at = 0; at < count && progress == LineProgress::Partial; at += piece)
		progress = TakeLineBytes(&line, bytes + at, count - at < piece ? count - at : piece);
	REQUIRE(progress == Expected(bytes, count, &expected));
	REQUIRE(line.size() < INSTANCE_LINE_MAX);
	if (progress != LineProgress::Overflow)
		REQUIRE(line == expected);
	if (progress == LineProgress::Complete) {
		InstanceRequest request = ParseInstanceRequest(line);
		REQUIRE(request.kind == RequestKind::Unknown || Written(request) == line);
	}
	CheckRoundTrip(data, size);
	return 0;
}
