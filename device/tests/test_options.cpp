// The command-line options of the hostile answers: their values and bounds.
#include <gtest/gtest.h>
#include <vector>
#include "options.h"

static bool Parse(std::vector<const char *> args, StandinOptions *options)
{
	args.insert(args.begin(), "quorlan-standin");
	return ParseOptions((int)args.size(), (char **)args.data(), options);
}

TEST(Options, HostileAnswers)
{
	static const struct { std::vector<const char *> args; bool ok, byteValues; int resetAfter; } cases[] = {
		{ { "--commands" }, true, false, -1 },
		{ { "--commands", "--byte-values" }, true, true, -1 },
		{ { "--commands", "--reset-after", "1500" }, true, false, 1500 },
		{ { "--commands", "--reset-after", "0" }, true, false, 0 },
		{ { "--commands", "--reset-after", "1048577" }, false, false, -1 },
		{ { "--commands", "--reset-after", "-1" }, false, false, -1 },
	};
	for (const auto &c : cases) {
		StandinOptions options;
		ASSERT_EQ(Parse(c.args, &options), c.ok) << c.args.back();
		if (c.ok) {
			EXPECT_EQ(options.byteValues, c.byteValues) << c.args.back();
			EXPECT_EQ(options.resetAfter, c.resetAfter) << c.args.back();
		}
	}
}
