// The process entry: GTK is started, and WinMain runs the program. The
// command line is not handed on, as the programs read none.
#include <stdio.h>
#include "window.h"

static HINSTANCE__ *const programInstance = (HINSTANCE__ *)0x400000;	// the usual image base

int main(int argc, char **argv)
{
	if (!gtk_init_check(&argc, &argv)) {
		fprintf(stderr, "%s: cannot open the display\n", argc > 0 ? argv[0] : "program");
		return 1;
	}
	StartGlue();
	static char commandLine[] = "";
	return WinMain(programInstance, nullptr, commandLine, SW_SHOWNORMAL);
}
