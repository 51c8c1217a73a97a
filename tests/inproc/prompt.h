// The check of the tests that time how soon a key sent through the display
// server is handled and drawn while a peer floods the program.
#ifndef TESTS_INPROC_PROMPT_H
#define TESTS_INPROC_PROMPT_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <algorithm>
#include <vector>

// Prints each figure, in milliseconds, for the record. The bound is 100 ms
// for the median press, with room for a loaded machine in the slowest one,
// never for a flood that keeps the display and the keyboard waiting.
inline void ExpectPromptTurns(const char *what, std::vector<double> figures)
{
	std::sort(figures.begin(), figures.end());
	printf("From a key sent to its handling and the next frame, %s:", what);
	for (double f : figures)
		printf(" %.0f", f);
	printf(" ms\n");
	ASSERT_FALSE(figures.empty()) << what;
	EXPECT_LE(figures[figures.size() / 2], 100.0) << what << ": the median press";
	EXPECT_LE(figures.back(), 1000.0) << what << ": the slowest press";
}

#endif
