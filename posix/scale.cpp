// The desktop's text scale s = font resolution / 96 (Xft.dpi with
// GDK_DPI_SCALE), on top of GTK's integer scale, which cairo applies itself.
// Fixed at start-up, as Windows fixes a running program's scale.
#include <algorithm>
#include <cmath>
#include "scale.h"

// Beyond these a desktop's setting is a mistake, not a wish: a window at a
// twentieth of its size or twenty times it helps nobody.
static const double SMALLEST = 0.5, LARGEST = 4;

static double scale = 1;

// GTK reports -1 where it has no resolution (an Xft.dpi of 0, negative or
// not a number), and takes 96 then; any other value is clamped, and GTK's
// own widgets are given the same, so that dialogs grow as the windows do.
void StartTextScale(void)
{
	GdkScreen *screen = gdk_screen_get_default();

	gtk_settings_get_for_screen(screen);	// reads Xft.dpi and GDK_DPI_SCALE into the screen
	double dpi = gdk_screen_get_resolution(screen);
	scale = std::isfinite(dpi) && dpi > 0 ? std::clamp(dpi / PROGRAM_DPI, SMALLEST, LARGEST) : 1;
	gdk_screen_set_resolution(screen, ScreenDpi());
}

double ScreenDpi(void)
{
	return PROGRAM_DPI * scale;
}

int LogicalFromProgram(int pixels)
{
	return (int)std::lround(pixels * scale);
}

int ProgramFromLogical(int pixels)
{
	return (int)std::lround(pixels / scale);
}

// The corner and the size each map alone, so that moving a window never
// changes the size the program reads.
RECT ProgramRect(const GdkRectangle &r)
{
	int left = ProgramFromLogical(r.x), top = ProgramFromLogical(r.y);
	return RECT { left, top, left + ProgramFromLogical(r.width), top + ProgramFromLogical(r.height) };
}
