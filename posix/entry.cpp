// The process entry: the program's privileged sockets are bound and every
// capability dropped, GTK is started, and WinMain runs the program. The
// command line is not handed on, as the programs read none.
#include <stdio.h>
#include "privilege.h"
#include "window.h"

static HINSTANCE__ *const programInstance = (HINSTANCE__ *)0x400000;	// the usual image base

int main(int argc, char **argv)
{
	// Before anything reads the environment or loads a module.
	privilege::BindThenDrop(privilegedSockets);
	// GTK draws text with cairo alone: its probe for OpenGL would only load
	// a GL driver, costing start-up time and memory.
	g_setenv("GDK_GL", "disable", FALSE);
	KeepLaunchToken();
	if (!gtk_init_check(&argc, &argv)) {
		fprintf(stderr, "%s: cannot open the display\n", argc > 0 ? argv[0] : "program");
		return 1;
	}
	StartGlue();
	static char commandLine[] = "";
	return WinMain(programInstance, nullptr, commandLine, SW_SHOWNORMAL);
}
