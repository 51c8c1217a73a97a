// The check of the tests that time how soon a key sent through the display
// server is handled and drawn while a peer floods the program.
#ifndef TESTS_INPROC_PROMPT_H
#define TESTS_INPROC_PROMPT_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <algorithm>
#include <vector>

// The bound for the median press, in milliseconds. AddressSanitizer makes
// the program's own work between two turns, such as painting 4096 cells of
// an answer, about three times slower.
#ifdef __SANITIZE_ADDRESS__
const double PROMPT_BOUND = 300;
#else
const double PROMPT_BOUND = 100;
#endif

// Prints each figure, in milliseconds, for the record. The median press
// keeps to the bound; the slowest has room for a loaded machine, never for
// a flood that keeps the display and the keyboard waiting.
inline void ExpectPromptTurns(const char *what, std::vector<double> figures)
{
	std::sort(figures.begin(), figures.end());
	printf("From a key sent until it is handled and the window drawn again, %s:", what);
	for (double f : figures)
		printf(" %.0f", f);
	printf(" ms\n");
	ASSERT_FALSE(figures.empty()) << what;
	EXPECT_LE(figures[figures.size() / 2], PROMPT_BOUND) << what << ": the median press";
	EXPECT_LE(figures.back(), 1000.0) << what << ": the slowest press";
}

#endif
