// What a person sees of the painted text: the ink of a client area's
// screenshot, read against the places where the program painted its lines,
// at the desktop's text scale the test runs at.
#ifndef TESTS_INPROC_INK_H
#define TESTS_INPROC_INK_H

#include <string>
#include <vector>
#include "testing.h"

namespace ink {

// The text scale that ctest set up the display for ($TEXT_SCALE), else 1.
double TextScale(void);
// A length or place in the program's pixels as it should show, in GTK's
// pixels: what the platform must make of it, computed apart from it.
int Shown(int programPixels);

// Each line the program painted (its runs at one y) must show apart from
// the others, within its band of `pitch` program pixels from its y, starting
// at its x (within a pixel or two of the program's pixels) and ending inside
// the client area; no ink anywhere else. Empty when so, else what is not.
std::string CheckLines(const ScreenPixels &pixels, const std::vector<PaintedText> &runs, int pitch);

// The share of the ink in grey edge pixels: sharper text has less.
double GreyShare(const ScreenPixels &pixels);

}

#endif
