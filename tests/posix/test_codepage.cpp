// The ANSI code page against UTF-8: every byte drawn is one visible glyph in
// valid UTF-8, and text that Windows-1252 cannot hold comes back as "?".
#include <gtest/gtest.h>
#include "window.h"

TEST(Codepage, EveryByteDrawsOneVisibleGlyph)
{
	for (int b = 0; b < 256; b++) {
		char byte = (char)b;
		std::string utf8 = Utf8FromAnsiVisible(&byte, 1);
		ASSERT_TRUE(g_utf8_validate(utf8.data(), (gssize)utf8.size(), nullptr)) << "byte " << b;
		ASSERT_EQ(1, g_utf8_strlen(utf8.c_str(), -1)) << "byte " << b;
		gunichar c = g_utf8_get_char(utf8.c_str());
		EXPECT_FALSE(g_unichar_iszerowidth(c)) << "byte " << b;
		if (b != ' ' && b != 0xa0) {
			EXPECT_TRUE(g_unichar_isgraph(c)) << "byte " << b << " gives U+" << std::hex << c;
		}
	}
}

TEST(Codepage, RoundTrips)
{
	static const struct {
		const char *ansi;
		const char *utf8;
	} cases[] = {
		{ "line 0", "line 0" },
		{ "\x80 \x9f \xe9", "\u20ac \u0178 \u00e9" },
		{ "caf\xe9", "caf\u00e9" },
		// the bytes Windows-1252 leaves unassigned, as Windows converts them
		{ "\x81\x8d\x8f\x90\x9d", "\u0081\u008d\u008f\u0090\u009d" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.utf8, Utf8FromAnsi(c.ansi, -1)) << c.ansi;
		EXPECT_EQ(c.ansi, AnsiFromUtf8(c.utf8)) << c.utf8;
	}
}

TEST(Codepage, WhatWindows1252CannotHoldIsAQuestionMark)
{
	static const struct {
		const char *utf8;
		const char *ansi;
	} cases[] = {
		{ "\u0416ok", "?ok" },			// Cyrillic
		{ "10.0.0.\u4e00", "10.0.0.?" },	// CJK
		{ "a\U0001F600b", "a?b" },		// outside the BMP
		{ "\xff\xfe", "?" },			// not UTF-8 at all: the text ends there
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.ansi, AnsiFromUtf8(c.utf8)) << c.utf8;
}
