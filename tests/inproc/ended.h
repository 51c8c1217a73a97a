// The check of the tests that end a program while one of its dialogs or
// boxes is open: the program quits cleanly and leaves no window behind.
#ifndef TESTS_INPROC_ENDED_H
#define TESTS_INPROC_ENDED_H

#include <gtest/gtest.h>
#include <string>
#include "common.h"
#include "testing.h"

// name: the case; open: the caption that was up when the end was asked for.
inline void ExpectEndedCleanly(const char *name, const std::string &open, const char *caption, bool quit, int exitCode)
{
	BoxShown box;
	EXPECT_EQ(open, caption) << name;
	EXPECT_TRUE(quit) << name << ": no WM_QUIT";
	EXPECT_EQ(exitCode, 0) << name;
	EXPECT_EQ(OpenDialog(), nullptr) << name << ": a dialog is still open";
	EXPECT_FALSE(MessageBoxOpen(&box)) << name << ": a box is still open: " << box.text;
	EXPECT_EQ(FindWindowA(ProgramName, NULL), nullptr) << name << ": the main window is still there";
}

#endif
