// Driving the platform from a test, through the same paths as real input:
// the queue pumped until idle, keys pressed on a window, dialog fields filled
// and buttons clicked, message boxes seen and answered, and the text runs
// that a window's last WM_PAINT drew read back.
#ifndef POSIX_TESTING_H
#define POSIX_TESTING_H

#include <functional>
#include <string>
#include <vector>
#include "windows.h"

struct PaintedText {
	std::string text;	// Windows-1252 bytes as passed to TextOutA
	int x, y;
	bool fixedFont;		// SYSTEM_FIXED_FONT, else the system font
};

struct BoxShown {
	std::string text, caption;
	bool errorIcon;
};

// False when there is no display to test on.
bool TestStart(void);

// Dispatches as WinMain's loop does, with these accelerators, until
// nothing is queued, no window needs painting and GLib has nothing ready.
void PumpUntilIdle(HACCEL accelerators = nullptr);
// The same, waiting for events until done() holds or the time is up.
bool PumpUntil(const std::function<bool()> &done, int milliseconds, HACCEL accelerators = nullptr);

// Called whenever a modal dialog or message box has nothing to do; the
// dialog, or null for a message box. Left unset, a modal loop that goes
// idle is ended at once (a dialog with IDCANCEL) and counted.
void WhenModalIdle(const std::function<void(HWND dialog)> &action);
int UnansweredModals(void);

// True once a pump met WM_QUIT, where WinMain's loop would end; takes it.
bool QuitReceived(int *exitCode);

void PressKey(HWND window, unsigned keyval, unsigned gdkModifiers = 0);
void TypeText(HWND window, const char *utf8);
// A key pressed and released on the display server's keyboard: the window
// with the keyboard focus sees it only once GTK has read the display.
// X11 only (XTEST): false, and nothing pressed, on any other display.
bool PressKeyOnDisplay(unsigned keyval);
// Keys asked about of the AT-SPI registry on this bus, as with a screen
// reader running (a test's own registry).
void AskRegistryAboutKeys(const char *busAddress);
// The window manager or compositor making a window active, or no longer, as
// GDK tells GTK of it.
void ReportActivation(HWND window, bool active);
// How often GTK has drawn the window's client area.
int FramesDrawn(HWND window);

// A window's client area as an assistive technology reads it (UTF-8, a line
// feed after each row), and the text changes it was told of since the last
// call: '-' removed or '+' inserted, at a character offset, in a frame.
struct TextChange {
	char kind;
	int offset;
	std::string text;
	int frame;	// FramesDrawn when it was told
};
std::string AccessibleText(HWND window);
std::vector<TextChange> TextChangesTold(HWND window);
// Where an assistive technology finds the character at a character offset
// of that text, in the client area's pixels or on the screen; false where
// there is none.
bool AccessibleCharacterBox(HWND window, int offset, RECT *box, bool onScreen = false);
// Where it finds the client area on the screen; false while it is not shown.
bool AccessibleAreaOnScreen(HWND window, RECT *box);

HWND OpenDialog(void);	// the innermost modal dialog, or null
std::string DialogCaption(HWND dialog);
void FillControl(HWND dialog, int id, const char *utf8);
void PasteIntoControl(HWND dialog, int id, const char *utf8);	// over the selection, as Ctrl+V
std::string ControlText(HWND dialog, int id);	// UTF-8, as shown
void ClickControl(HWND dialog, int id);
bool ControlHasFocus(HWND dialog, int id);
bool ControlTextSelected(HWND dialog, int id);
// What the accessibles of a dialog's controls have told since the last call,
// in order: "F<id>" a control focused ("F<id>+" an edit with its whole text
// selected then), "S<id>" an edit's selection changed,
// "C<id>" its caret moved. The first call starts the record.
std::vector<std::string> FocusAndTextTold(HWND dialog);

// The outer rectangle of a shown window as the X server has it, in GTK's
// units (device pixels over the scale): the window
// manager's frame if there is one, else the window itself, without the
// margin that GTK declares as no part of the window; false if none.
// X11 only: a Wayland compositor tells no client where its windows are.
bool RectOnScreen(HWND window, RECT *rect);

bool MessageBoxOpen(BoxShown *box);
void AnswerMessageBox(void);

std::vector<PaintedText> PaintedTexts(HWND window);
bool OwnerEnabled(HWND window);

// A window's client area as the screen shows it, in device pixels.
struct ScreenPixels {
	int width = 0, height = 0, scale = 1;
	std::vector<unsigned char> rgb;	// 3 bytes a pixel, row after row
};
ScreenPixels ClientAreaPixels(HWND window);

// A window or dialog, or with null the open message box, once GTK has drawn
// it: saved as NAME.png in the directory that $SHOTS names (true when there
// is none), and the texts in it that do not fit, one line each (a control
// that its text made larger than its template, text outside the dialog's
// template or the box, on another control, or cut short).
bool SaveScreenshot(HWND window, const char *name);
// The buttons that a caption drawn by GTK shows, in order, by their kind:
// "minimize", "maximize", "close". None where the window manager draws it.
std::vector<std::string> CaptionButtons(HWND window);
std::vector<std::string> TextOverflows(HWND window);

#endif
