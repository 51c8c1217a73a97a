// The thread's message queue, shared by the files of the platform: posted
// messages, the quit flag, and the one wait in the GLib main context that
// serves the display and every socket.
#ifndef POSIX_QUEUE_H
#define POSIX_QUEUE_H

#include <functional>
#include "windows.h"

// Waits once in the GLib main context: GTK events and socket watches run
// their callbacks, which only ever post into the queue. True when some ran.
bool WaitForEvents(bool mayBlock);

// The next message, or false once stop() holds, asked only when nothing is
// left to do; WM_QUIT is a message here. Posted messages go first, as on
// Windows, so that a socket notification is handled before GTK copies the
// last painting to the screen; GTK still gets a turn under a flood.
bool NextMessage(MSG *msg, const std::function<bool()> &stop);

// Runs a nested loop like a modal dialog's: dispatches everything (no
// accelerators) until done() holds. A WM_QUIT met on the way is posted again.
void RunModalLoop(HWND modal, const std::function<bool()> &done);

// Called when a modal loop has nothing to do: the test-driving interface's
// seam, empty in the programs.
extern std::function<void(HWND modal)> modalIdleHook;

// Takes the next posted message for any window without dispatching it.
bool PeekPosted(MSG *msg);

// A window whose client area waits for WM_PAINT, or null.
HWND WindowToPaint(void);

// Drops every posted message addressed to a window that is going away.
void DropMessagesFor(HWND window);

#endif
