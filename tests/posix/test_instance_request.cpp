// The single-instance channel's line language: a line is taken up to its
// newline within its bound, and a request only in the exact form that
// PostMessageA writes, so that nothing else is ever taken for a message.
#include <gtest/gtest.h>
#include <limits.h>
#include "instance_request.h"

TEST(InstanceRequest, ReadsOnlyExactRequests)
{
	static const struct {
		std::string line;
		RequestKind kind;
		unsigned message;
		unsigned long wParam;
		long lParam;
		std::string token = "";
	} cases[] = {
		{ "front", RequestKind::Front, 0, 0, 0 },
		{ "front 9f86d081884c7d659a2feaa0c55ad015", RequestKind::Front, 0, 0, 0, "9f86d081884c7d659a2feaa0c55ad015" },
		{ "front launcher-1234-host-zendrel-0_TIME5678", RequestKind::Front, 0, 0, 0,
		  "launcher-1234-host-zendrel-0_TIME5678" },
		{ "front " + std::string(ACTIVATION_TOKEN_MAX, '~'), RequestKind::Front, 0, 0, 0,
		  std::string(ACTIVATION_TOKEN_MAX, '~') },
		{ "front " + std::string(ACTIVATION_TOKEN_MAX + 1, '~'), RequestKind::Unknown, 0, 0, 0 },
		{ "front ", RequestKind::Unknown, 0, 0, 0 },
		{ "front  a", RequestKind::Unknown, 0, 0, 0 },
		{ "front a b", RequestKind::Unknown, 0, 0, 0 },
		{ "front a\tb", RequestKind::Unknown, 0, 0, 0 },
		{ "front \xc3\xa9", RequestKind::Unknown, 0, 0, 0 },
		{ "front a\x7f", RequestKind::Unknown, 0, 0, 0 },
		{ "restore a", RequestKind::Unknown, 0, 0, 0 },
		{ "restore", RequestKind::Restore, 0, 0, 0 },
		{ "iconic", RequestKind::Iconic, 0, 0, 0 },
		{ "post 273 103 0", RequestKind::Post, 273, 103, 0 },
		{ "post 4294967295 18446744073709551615 -9223372036854775808", RequestKind::Post, UINT_MAX,
		  ULONG_MAX, LONG_MIN },
		{ "post 0 0 9223372036854775807", RequestKind::Post, 0, 0, LONG_MAX },
		{ "post 4294967296 0 0", RequestKind::Unknown, 0, 0, 0 },
		{ "post 0 18446744073709551616 0", RequestKind::Unknown, 0, 0, 0 },
		{ "post 0 0 9223372036854775808", RequestKind::Unknown, 0, 0, 0 },
		{ "post 0 0 -9223372036854775809", RequestKind::Unknown, 0, 0, 0 },
		{ "post -1 0 0", RequestKind::Unknown, 0, 0, 0 },
		{ "post +1 0 0", RequestKind::Unknown, 0, 0, 0 },
		{ "post 01 0 0", RequestKind::Unknown, 0, 0, 0 },
		{ "post 1 0 -0", RequestKind::Unknown, 0, 0, 0 },
		{ "post 1  0 0", RequestKind::Unknown, 0, 0, 0 },
		{ "post 1 0", RequestKind::Unknown, 0, 0, 0 },
		{ "post 1 0 0 ", RequestKind::Unknown, 0, 0, 0 },
		{ "post 1 0 0 0", RequestKind::Unknown, 0, 0, 0 },
		{ std::string("post 1 0 0\0", 11), RequestKind::Unknown, 0, 0, 0 },
		{ std::string("front\0", 6), RequestKind::Unknown, 0, 0, 0 },
		{ "front\r", RequestKind::Unknown, 0, 0, 0 },
		{ "FRONT", RequestKind::Unknown, 0, 0, 0 },
		{ "", RequestKind::Unknown, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		InstanceRequest r = ParseInstanceRequest(c.line);
		EXPECT_EQ(c.kind, r.kind) << c.line;
		EXPECT_EQ(c.token, r.token) << c.line;
		if (c.kind == RequestKind::Post) {
			EXPECT_EQ(c.message, r.message) << c.line;
			EXPECT_EQ(c.wParam, r.wParam) << c.line;
			EXPECT_EQ(c.lParam, r.lParam) << c.line;
		}
	}
}

TEST(InstanceRequest, TakesALineWithinItsBound)
{
	static const struct {
		std::vector<std::string> pieces;
		LineProgress progress;
		std::string line;
	} cases[] = {
		{ { "post 2 0 0\nfront\n" }, LineProgress::Complete, "post 2 0 0" },
		{ { "fr", "o", "nt\nrest" }, LineProgress::Complete, "front" },
		{ { "front" }, LineProgress::Partial, "front" },
		{ { "\n" }, LineProgress::Complete, "" },
		{ { std::string(INSTANCE_LINE_MAX - 1, 'x'), "\n" }, LineProgress::Complete,
		  std::string(INSTANCE_LINE_MAX - 1, 'x') },
		{ { std::string(INSTANCE_LINE_MAX - 1, 'x'), "x" }, LineProgress::Overflow, "" },
		{ { std::string(INSTANCE_LINE_MAX, 'x') + "\n" }, LineProgress::Overflow, "" },
	};
	for (const auto &c : cases) {
		std::string line;
		LineProgress progress = LineProgress::Partial;
		for (const std::string &piece : c.pieces)
			progress = TakeLineBytes(&line, piece.data(), piece.size());
		EXPECT_EQ(c.progress, progress) << c.pieces[0];
		if (c.progress != LineProgress::Overflow) {
			EXPECT_EQ(c.line, line) << c.pieces[0];
		}
	}
}
