// Conversions between the ANSI code page of the "A" calls, Windows-1252, and
// Unicode: UTF-16 in the resources, UTF-8 in GTK.
#ifndef POSIX_CODEPAGE_H
#define POSIX_CODEPAGE_H

#include <string>

unsigned UnicodeFromAnsi(unsigned char b);
char AnsiFromUnicode(unsigned c);	// '?' where Windows-1252 has no byte for it

std::string Utf8FromAnsi(const char *text, int count);
std::string Utf8FromAnsiVisible(const char *text, int count);	// every byte one visible glyph
std::string AnsiFromUtf8(const char *utf8);
std::string GtkMnemonic(const std::string &ansi);

#endif
