// Window classes and windows: registration, creation and destruction, the
// default window procedure, and the geometry calls of the shell.
#include <gdk/gdkwayland.h>
#include <map>
#include <algorithm>
#include "queue.h"
#include "scale.h"
#include "window.h"

static std::map<std::string, WNDCLASSA> classes;	// by upper-case name
static std::vector<HWND> windows;			// live windows, in creation order

static std::string Upper(const char *text)
{
	std::string s(text ? text : "");
	for (char &c : s)
		c = g_ascii_toupper(c);
	return s;
}

HWND WindowFromHandle(HWND window)
{
	for (HWND w : windows)
		if (w == window)
			return w;
	return nullptr;
}

void AddWindow(HWND window)
{
	windows.push_back(window);
}

const std::vector<HWND> &AllWindows(void)
{
	return windows;
}

ATOM RegisterClassA(const WNDCLASSA *wc)
{
	std::string name = Upper(wc->lpszClassName);

	if (name.empty() || classes.count(name))
		return 0;
	classes[name] = *wc;
	return (ATOM)(0xc000 + classes.size());
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
		     int width, int height, HWND parent, HMENU, HINSTANCE, PVOID)
{
	auto found = classes.find(Upper(className));

	if (found == classes.end())
		return nullptr;
	const WNDCLASSA &wc = found->second;
	HWND w = new HWND__;
	w->className = className;
	w->text = windowName ? windowName : "";
	w->proc = wc.lpfnWndProc;
	w->style = style;
	w->classStyle = wc.style;
	w->brush = wc.hbrBackground;
	w->messageOnly = parent == HWND_MESSAGE;
	if (!w->messageOnly)
		w->owner = WindowFromHandle(parent);
	windows.push_back(w);
	if (!w->messageOnly) {
		CreateTopLevel(w, x, y, width, height, wc.lpszMenuName);
		SetWindowIcon(w, wc.hIcon);
		ListenAsInstance(w);
	}
	SendMessageA(w, WM_CREATE, 0, 0);
	if (style & WS_VISIBLE)
		ShowWindow(w, SW_SHOW);
	return w;
}

// Owned windows go first, as on Windows. Looked up afresh each time: a
// window's destruction takes its own controls and owned windows with it.
static HWND FirstOwnedWindow(HWND owner)
{
	for (HWND w : windows)
		if (w->owner == owner && w->kind == CONTROL_NONE)
			return w;
	return nullptr;
}

BOOL DestroyWindow(HWND window)
{
	HWND w = WindowFromHandle(window);

	if (!w || w->destroyed)
		return FALSE;
	w->destroyed = true;
	EndMessageBoxesOf(w);
	while (HWND owned = FirstOwnedWindow(w))
		DestroyWindow(owned);
	SendMessageA(w, WM_DESTROY, 0, 0);
	DropMessagesFor(w);
	DestroyTopLevel(w);
	for (HWND control : w->controls) {
		windows.erase(std::find(windows.begin(), windows.end(), control));
		delete control;
	}
	windows.erase(std::find(windows.begin(), windows.end(), w));
	if (!w->heldByLoop)
		delete w;
	return TRUE;
}

HWND ControlOf(HWND dialog, int id)
{
	HWND d = WindowFromHandle(dialog);

	if (d)
		for (HWND c : d->controls)
			if (c->id == id)
				return c;
	return nullptr;
}

BOOL ShowWindow(HWND window, int command)
{
	HWND w = WindowFromHandle(window);

	if (!w)
		return FALSE;
	if (!w->remote.empty())
		return command == SW_RESTORE ? RemoteRequest(w, "restore") : FALSE;
	if (!w->top)
		return FALSE;
	BOOL wasVisible = gtk_widget_get_visible(w->top);
	switch (command) {
	case SW_HIDE:
		gtk_widget_hide(w->top);
		break;
	case SW_MINIMIZE:
	case SW_SHOWMINIMIZED:
		w->minimized = true;
		gtk_widget_show(w->top);
		gtk_window_iconify(GTK_WINDOW(w->top));
		break;
	case SW_RESTORE:
		w->minimized = false;
		gtk_window_deiconify(GTK_WINDOW(w->top));
		gtk_window_present(GTK_WINDOW(w->top));
		break;
	default:
		// Shown as Windows shows a top-level window: active, with the keyboard.
		w->minimized = false;
		gtk_window_present(GTK_WINDOW(w->top));
		break;
	}
	return wasVisible;
}

// An X11 window manager tells GDK when a window is minimised; xdg-shell never
// tells a client, so on Wayland a window is iconic from the program's asking
// until it shows the window again or the compositor activates it.
BOOL IsIconic(HWND window)
{
	HWND w = WindowFromHandle(window);

	if (w && !w->remote.empty())
		return RemoteRequest(w, "iconic");
	if (!w || !w->top)
		return FALSE;
	GdkWindow *g = gtk_widget_get_window(w->top);
	if (g && GDK_IS_WAYLAND_WINDOW(g))
		return w->minimized;
	return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED);
}

BOOL SetForegroundWindow(HWND window)
{
	HWND w = WindowFromHandle(window);

	if (!w)
		return FALSE;
	if (!w->remote.empty())
		return RemoteFront(w);
	if (!w->top)
		return FALSE;
	gtk_window_present(GTK_WINDOW(w->top));
	return TRUE;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
	for (HWND w : windows)
		if (w->top && w->kind == CONTROL_NONE && w->remote.empty() && !w->owner &&
		    Upper(className) == Upper(w->className.c_str()) && (!windowName || w->text == windowName))
			return w;
	if (windowName)
		return nullptr;
	HWND remote = FindRemoteWindow(className);
	if (remote)
		windows.push_back(remote);
	return remote;
}

HWND GetWindow(HWND window, UINT relation)
{
	HWND w = WindowFromHandle(window);

	return w && relation == GW_OWNER && w->kind == CONTROL_NONE ? w->owner : nullptr;
}

HWND GetFocus(void)
{
	for (HWND w : windows)
		if (w->top && gtk_window_has_toplevel_focus(GTK_WINDOW(w->top))) {
			GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(w->top));
			for (HWND c : w->controls)
				if (c->widget == focus)
					return c;
			return w;
		}
	return nullptr;
}

// The outer rectangle, caption and frame included, as on Windows, in the
// program's pixels. A dialog draws its own caption, and GTK places and sizes
// it without the margin it keeps around for shadows and resizing. A main
// window, once shown, has the frame that the window manager reports, or
// without one GTK's size; before that, the size created.
BOOL GetWindowRect(HWND window, RECT *rect)
{
	HWND w = WindowFromHandle(window);
	GtkWidget *caption = w && w->top ? gtk_window_get_titlebar(GTK_WINDOW(w->top)) : nullptr;
	GdkRectangle r;
	int captionHeight;

	if (!w || !w->top)
		return FALSE;
	gtk_window_get_position(GTK_WINDOW(w->top), &r.x, &r.y);
	if (caption) {
		gtk_window_get_size(GTK_WINDOW(w->top), &r.width, &r.height);
		gtk_widget_get_preferred_height(caption, nullptr, &captionHeight);
		r.height += captionHeight;
	} else if (FrameReported(w->top)) {
		gdk_window_get_frame_extents(gtk_widget_get_window(w->top), &r);
	} else if (gtk_widget_get_mapped(w->top)) {
		gtk_window_get_size(GTK_WINDOW(w->top), &r.width, &r.height);
	} else {
		r.width = LogicalFromProgram(w->requestedWidth);
		r.height = LogicalFromProgram(w->requestedHeight);
	}
	*rect = ProgramRect(r);
	return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags)
{
	HWND w = WindowFromHandle(window);

	if (!w || !w->top)
		return FALSE;
	if (!(flags & SWP_NOMOVE))
		gtk_window_move(GTK_WINDOW(w->top), LogicalFromProgram(x), LogicalFromProgram(y));
	if (!(flags & SWP_NOSIZE))
		gtk_window_resize(GTK_WINDOW(w->top), LogicalFromProgram(cx), LogicalFromProgram(cy));
	return TRUE;
}

BOOL SetRect(RECT *rect, int left, int top, int right, int bottom)
{
	*rect = RECT { left, top, right, bottom };
	return TRUE;
}

static GdkMonitor *PrimaryMonitor(void)
{
	GdkDisplay *display = gdk_display_get_default();
	GdkMonitor *monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;

	return monitor || !display ? monitor : gdk_display_get_monitor(display, 0);
}

int GetSystemMetrics(int index)
{
	GdkMonitor *monitor = PrimaryMonitor();
	GdkRectangle r = { 0, 0, 0, 0 };

	if (monitor)
		gdk_monitor_get_geometry(monitor, &r);
	RECT screen = ProgramRect(r);
	return index == SM_CXSCREEN ? screen.right - screen.left : index == SM_CYSCREEN ? screen.bottom - screen.top : 0;
}

BOOL SystemParametersInfoA(UINT action, UINT, PVOID value, UINT)
{
	GdkMonitor *monitor = PrimaryMonitor();
	GdkRectangle r;

	if (action != SPI_GETWORKAREA || !monitor)
		return FALSE;
	gdk_monitor_get_workarea(monitor, &r);
	*(RECT *)value = ProgramRect(r);
	return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM)
{
	switch (message) {
	case WM_CLOSE:
		DestroyWindow(window);
		return 0;
	case WM_SYSKEYDOWN:
		if (wParam == VK_F4)
			PostMessageA(window, WM_CLOSE, 0, 0);
		return 0;
	case WM_PAINT: {
		PAINTSTRUCT ps;
		BeginPaint(window, &ps);
		EndPaint(window, &ps);
		return 0;
	}
	}
	return 0;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR)
{
	return nullptr;	// GTK's own arrow serves
}

BOOL WinHelpA(HWND, LPCSTR, UINT command, UINT_PTR)
{
	return command == HELP_QUIT;	// there is no help viewer; only quitting it is asked for
}
