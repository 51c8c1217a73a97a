// The desktop's text scale: the programs count in 96-dpi pixels, as Windows
// has a program that declares no DPI awareness count, and every coordinate
// that crosses between a program and GTK goes through this pair of maps.
#ifndef POSIX_SCALE_H
#define POSIX_SCALE_H

#include <gtk/gtk.h>
#include "windows.h"

// Fixes the scale from the screen's font resolution; once, before any window.
void StartTextScale(void);
int LogicalFromProgram(int pixels);	// program pixels to GTK's logical pixels
int ProgramFromLogical(int pixels);
RECT ProgramRect(const GdkRectangle &logical);
// The font resolution of the program's world, and of the screen.
enum { PROGRAM_DPI = 96 };
double ScreenDpi(void);

#endif
