// The ANSI code page of the "A" calls, Windows-1252, against Unicode.
#include "codepage.h"

#include <glib.h>
#include <string.h>

// 0x80 to 0x9F. The five bytes that Windows-1252 leaves unassigned stand for
// the C1 code points of the same number, as Windows converts them, so that
// every byte comes back from a round trip through Unicode.
static const unsigned short high[32] = {
	0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
	0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
	0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
	0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};

unsigned UnicodeFromAnsi(unsigned char b)
{
	return b >= 0x80 && b < 0xa0 ? high[b - 0x80] : b;
}

char AnsiFromUnicode(unsigned c)
{
	if (c < 0x80 || (c >= 0xa0 && c <= 0xff))
		return (char)c;
	for (int i = 0; i < 32; i++)
		if (high[i] == c)
			return (char)(0x80 + i);
	return '?';
}

static void Append(std::string *s, gunichar c)
{
	char utf8[8];
	s->append(utf8, g_unichar_to_utf8(c, utf8));
}

// A negative count is up to the terminator.
std::string Utf8FromAnsi(const char *text, int count)
{
	std::string s;

	if (count < 0)
		count = (int)strlen(text);
	for (int i = 0; i < count; i++)
		Append(&s, UnicodeFromAnsi((unsigned char)text[i]));
	return s;
}

// The glyph a byte is drawn with: control bytes show as their control
// pictures (the C1 ones, which have none, as the replacement character), and
// bytes that would draw nothing get a glyph of their own, so each takes a cell.
static gunichar VisibleOf(unsigned char b)
{
	unsigned c = UnicodeFromAnsi(b);

	if (c < 0x20)
		return 0x2400 + c;
	if (c == 0x7f)
		return 0x2421;
	if (c >= 0x80 && c < 0xa0)
		return 0xfffd;
	return c == 0xad ? 0x2010 : c;
}

std::string Utf8FromAnsiVisible(const char *text, int count)
{
	std::string s;

	for (int i = 0; i < count; i++)
		Append(&s, VisibleOf((unsigned char)text[i]));
	return s;
}

// Characters that Windows-1252 cannot hold come back as "?".
std::string AnsiFromUtf8(const char *utf8)
{
	std::string s;

	for (const char *p = utf8; *p; p = g_utf8_next_char(p)) {
		gunichar c = g_utf8_get_char_validated(p, -1);
		s += AnsiFromUnicode(c);
		if (c == (gunichar)-1 || c == (gunichar)-2)
			break;	// invalid UTF-8 ends the text
	}
	return s;
}

// A menu or button text with its "&" mnemonic in GTK's "_" form.
std::string GtkMnemonic(const std::string &ansi)
{
	std::string s;

	for (size_t i = 0; i < ansi.size(); i++) {
		if (ansi[i] == '_')
			s += "__";
		else if (ansi[i] == '&' && i + 1 < ansi.size() && ansi[i + 1] == '&')
			s += ansi[i++];
		else
			s += ansi[i] == '&' ? '_' : ansi[i];
	}
	return Utf8FromAnsi(s.c_str(), -1);
}
