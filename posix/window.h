// The window record behind an HWND, shared by the files of the platform.
// Top-level windows are GTK windows; a dialog's controls are GTK widgets of
// their own with an HWND each; a message-only window has no widget at all.
#ifndef POSIX_WINDOW_H
#define POSIX_WINDOW_H

#include <gtk/gtk.h>
#include <string>
#include <vector>
#include "windows.h"
#include "codepage.h"

enum ControlKind { CONTROL_NONE, CONTROL_STATIC, CONTROL_EDIT, CONTROL_BUTTON, CONTROL_RADIO };

// One TextOutA call as painted: what a test reads back.
struct TextRun {
	std::string text;	// the bytes as given, Windows-1252
	int x, y;
	HFONT font;

	bool operator==(const TextRun &o) const
	{
		return x == o.x && y == o.y && font == o.font && text == o.text;
	}
};

struct HWND__ {
	std::string className;
	std::string text;
	WNDPROC proc = nullptr;
	DWORD style = 0;
	UINT classStyle = 0;
	HWND owner = nullptr;		// top-level: the owner; control: the dialog
	bool messageOnly = false;
	bool enabled = true;
	bool destroyed = false;
	bool heldByLoop = false;	// a modal dialog: DialogBoxParamA frees the record after its loop

	GtkWidget *top = nullptr;	// top-level GtkWindow
	GtkWidget *area = nullptr;	// client area of a main window
	GtkWidget *fixed = nullptr;	// a dialog's control container
	GtkWidget *standIn = nullptr;	// holds the grab that disables the window

	// Painting: the record of what was painted since the client area was
	// last erased (the last WM_PAINT's runs are those from lastPaint on),
	// and the record as EndPaint handed it to the draw handler.
	bool needsPaint = false;
	bool needsErase = false;
	bool painting = false;
	bool showRequested = false;	// EndPaint asked GTK to draw what changed
	std::vector<TextRun> runs, shown;
	size_t lastPaint = 0;

	// Dialogs.
	DLGPROC dlgProc = nullptr;
	bool dialogEnded = false;
	INT_PTR dialogResult = 0;
	int defaultId = IDOK;
	std::vector<HWND> controls;	// in template order
	HFONT dialogFont = nullptr;

	// Controls.
	ControlKind kind = CONTROL_NONE;
	int id = 0;
	GtkWidget *widget = nullptr;
	int limitWidth = 0;		// an edit without ES_AUTOHSCROLL takes no more than fits

	// A top-level window of another process: the name of its instance socket.
	std::string remote;
	HBRUSH brush = nullptr;		// the class background
	int requestedWidth = 0, requestedHeight = 0;
	bool minimized = false;		// asked to be minimised, and not shown or activated since
};

HWND WindowFromHandle(HWND window);	// null unless a live window of this process
void AddWindow(HWND window);
const std::vector<HWND> &AllWindows(void);
HWND ControlOf(HWND dialog, int id);

// Keys as the glue saw them, by the scan code in a key message's lParam.
struct KeyInfo {
	unsigned character;	// Windows-1252 byte for WM_CHAR, 0 for none
	bool shift, control, alt;
};
KeyInfo KeyInfoOf(LPARAM lParam);

// Client-area geometry.
int ClientWidth(HWND window);
int ClientHeight(HWND window);

// Painting, for the glue.
void InvalidateAll(HWND window);
void DrawPainting(HWND window, cairo_t *cr);
void DialogBaseUnits(int *x, int *y);
PangoLayout *RunTextLayout(const TextRun &run);	// as the draw handler lays the run out

// Accessibility: the client area and its text, dialogs and boxes.
GtkWidget *NewClientArea(HWND window);
void ClientTextChanged(HWND window);	// EndPaint changed the record shown
void NameDialogControls(HWND dialog);
void DescribeTopLevel(GtkWidget *top, const std::string &ansiCaption, bool alert);

// Dialogs, for the queue.
BOOL IsDialogMessageA(HWND dialog, MSG *msg);

// Message boxes: the one open innermost, for the test-driving interface.
struct MessageBoxRecord {
	std::string text, caption;
	UINT type;
	HWND owner;
	bool done;
	GtkWidget *widget;
};
MessageBoxRecord *CurrentMessageBox(void);
void EndMessageBoxesOf(HWND owner);

// Menus and icons from the resources, for window creation.
GtkWidget *BuildMenuBar(const char *menuName, HWND window);
void SetWindowIcon(HWND window, HICON icon);

// The GTK side of windows.
void CreateTopLevel(HWND window, int x, int y, int width, int height, const char *menuName);
void DestroyTopLevel(HWND window);
void ConnectInput(HWND window, GtkWidget *widget);
void StartGlue(void);
// Keys asked about of a screen reader through the AT-SPI registry on the
// accessibility bus, without the program waiting for the answer.
void StartReaderKeys(void);
void AskReaderAboutKeys(const char *busAddress);
void SetCaption(GtkWidget *top, const std::string &ansi, bool closeBox);
void TakeKeyboardWhenMapped(GtkWidget *top);
void SeparateInput(GtkWidget *top);
bool FrameReported(GtkWidget *top);
void SetEnabled(HWND window, bool enabled);

// Single instance across processes.
void ListenAsInstance(HWND window);
HWND FindRemoteWindow(const char *className);
BOOL RemoteRequest(HWND window, const char *request);
void KeepLaunchToken(void);
BOOL RemoteFront(HWND window);

#endif
