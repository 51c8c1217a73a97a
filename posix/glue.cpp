// The GTK side of top-level windows: widgets are built here, and GTK's
// signals become Win32 messages. Every handler only posts into the queue and
// returns; window procedures run from the message loops alone.
#include <gdk/gdkx.h>
#include <map>
#include "queue.h"
#include "scale.h"
#include "window.h"

static std::map<unsigned, KeyInfo> keys;	// by hardware keycode

KeyInfo KeyInfoOf(LPARAM lParam)
{
	auto found = keys.find((lParam >> 16) & 0xff);
	return found == keys.end() ? KeyInfo { 0, false, false, false } : found->second;
}

// The virtual key of a GDK key: letters and digits are their upper-case
// ASCII codes; the rest come from a short table of the keys in use.
static WPARAM VirtualKey(guint keyval)
{
	static const struct { guint keyval; WPARAM vk; } table[] = {
		{ GDK_KEY_Tab, VK_TAB }, { GDK_KEY_ISO_Left_Tab, VK_TAB }, { GDK_KEY_Return, VK_RETURN },
		{ GDK_KEY_KP_Enter, VK_RETURN }, { GDK_KEY_Escape, VK_ESCAPE }, { GDK_KEY_space, ' ' },
		{ GDK_KEY_Shift_L, VK_SHIFT }, { GDK_KEY_Shift_R, VK_SHIFT }, { GDK_KEY_Control_L, VK_CONTROL },
		{ GDK_KEY_Control_R, VK_CONTROL }, { GDK_KEY_Alt_L, VK_MENU }, { GDK_KEY_Alt_R, VK_MENU },
		{ GDK_KEY_slash, 0xbf }, { GDK_KEY_question, 0xbf },
	};
	guint upper = gdk_keyval_to_upper(keyval);

	if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9'))
		return upper;
	if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
		return VK_F1 + (keyval - GDK_KEY_F1);
	for (const auto &k : table)
		if (k.keyval == keyval)
			return k.vk;
	return 0;
}

// The character a key types, as TranslateMessage will hand it out.
static unsigned KeyCharacter(const GdkEventKey *event, bool control)
{
	gunichar c = gdk_keyval_to_unicode(event->keyval);

	if (control && g_ascii_isalpha(c))
		return g_ascii_toupper(c) & 0x1f;
	if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter)
		return '\r';
	if (event->keyval == GDK_KEY_Escape)
		return 0x1b;
	char utf8[8] = { 0 };
	g_unichar_to_utf8(c, utf8);
	std::string ansi = c ? AnsiFromUtf8(utf8) : "";
	return ansi.size() == 1 && ansi != "?" ? (unsigned char)ansi[0] : c == '?' ? '?' : 0;
}

// Records a key press and posts its WM_KEYDOWN or, with Alt, WM_SYSKEYDOWN.
static void PostKey(HWND window, const GdkEventKey *event)
{
	GdkModifierType mods = (GdkModifierType)(event->state & gtk_accelerator_get_default_mod_mask());
	KeyInfo info = { 0, (mods & GDK_SHIFT_MASK) != 0, (mods & GDK_CONTROL_MASK) != 0, (mods & GDK_MOD1_MASK) != 0 };
	WPARAM vk = VirtualKey(event->keyval);

	info.character = KeyCharacter(event, info.control);
	keys[event->hardware_keycode] = info;
	if (vk == 0 && info.character == 0)
		return;
	LPARAM lParam = 1 | ((LPARAM)(event->hardware_keycode & 0xff) << 16) | (info.alt ? 1L << 29 : 0);
	PostMessageA(window, info.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lParam);
}

BOOL TranslateMessage(const MSG *msg)
{
	if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
		return FALSE;
	KeyInfo info = KeyInfoOf(msg->lParam);
	if (info.character == 0)
		return FALSE;
	return PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, info.character, msg->lParam);
}

// Keys of a main window become key messages; GTK still sees them, so that
// the menu bar takes its mnemonics and F10.
static gboolean OnMainKey(GtkWidget *, GdkEventKey *event, gpointer data)
{
	HWND w = WindowFromHandle((HWND)data);

	if (w && w->enabled)
		PostKey(w, event);
	return FALSE;
}

// A dialog keeps typing for its fields; the dialog manager's keys are ours.
static gboolean OnDialogKey(GtkWidget *, GdkEventKey *event, gpointer data)
{
	HWND d = WindowFromHandle((HWND)data);
	WPARAM vk = VirtualKey(event->keyval);

	if (!d)
		return FALSE;
	if (vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE)
		return FALSE;
	PostKey(d, event);
	return TRUE;
}

static gboolean OnDelete(GtkWidget *, GdkEvent *, gpointer data)
{
	HWND w = WindowFromHandle((HWND)data);

	if (w && w->dlgProc)
		PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
	else if (w && w->enabled)
		PostMessageA(w, WM_CLOSE, 0, 0);
	return TRUE;
}

// The last painting is drawn at once; a draw that EndPaint did not ask for,
// such as an uncover, also has the program paint again, from the queue.
static gboolean OnDraw(GtkWidget *, cairo_t *cr, gpointer data)
{
	HWND w = WindowFromHandle((HWND)data);

	if (!w)
		return TRUE;
	DrawPainting(w, cr);
	if (!w->showRequested)
		InvalidateAll(w);
	w->showRequested = false;
	return TRUE;
}

// The classes redraw on resize: a new size makes the whole client invalid.
static void OnResize(GtkWidget *, GdkRectangle *, gpointer data)
{
	HWND w = WindowFromHandle((HWND)data);

	if (w && (w->classStyle & (CS_HREDRAW | CS_VREDRAW)))
		InvalidateAll(w);
}

// The compositor activating a window: on Wayland the one sign that the user
// brought a minimised window back.
static gboolean OnWindowState(GtkWidget *, GdkEventWindowState *event, gpointer data)
{
	HWND w = WindowFromHandle((HWND)data);

	if (w && (event->changed_mask & event->new_window_state & GDK_WINDOW_STATE_FOCUSED))
		w->minimized = false;
	return FALSE;
}

// Without a window manager nobody gives a new window the keyboard, while
// Windows activates a window that it shows: take it once mapped.
// A window whose owner waits on a box or dialog leaves it the keyboard.
static gboolean OnMapped(GtkWidget *top, GdkEvent *, gpointer data)
{
	HWND w = WindowFromHandle((HWND)data);

	if (!data || (w && w->enabled))
		gdk_window_focus(gtk_widget_get_window(top), GDK_CURRENT_TIME);
	return FALSE;
}

void TakeKeyboardWhenMapped(GtkWidget *top)
{
	g_signal_connect(top, "map-event", G_CALLBACK(OnMapped), nullptr);
}

void ConnectInput(HWND window, GtkWidget *top)
{
	g_signal_connect(top, "map-event", G_CALLBACK(OnMapped), window);
	g_signal_connect(top, "key-press-event", G_CALLBACK(window->dlgProc ? OnDialogKey : OnMainKey), window);
	g_signal_connect(top, "delete-event", G_CALLBACK(OnDelete), window);
}

// Only an X11 window manager tells a client its frame: a Wayland compositor
// says nothing of where a window shows, and GDK's extents there are the
// window's own, its shadows included.
bool FrameReported(GtkWidget *top)
{
	GdkWindow *window = gtk_widget_get_window(top);

	return gtk_widget_get_mapped(top) && window && GDK_IS_X11_WINDOW(window);
}

// CreateWindowExA's size is the outer one: once shown, a main window gives
// up to the window manager's frame and caption what they take of it.
static gboolean FitInFrame(GtkWidget *top, GdkEvent *, gpointer data)
{
	HWND w = WindowFromHandle((HWND)data);
	GdkRectangle outer;
	int width, height;

	g_signal_handlers_disconnect_by_func(top, (gpointer)FitInFrame, data);
	if (!w || !FrameReported(top))
		return FALSE;
	gdk_window_get_frame_extents(gtk_widget_get_window(top), &outer);
	gtk_window_get_size(GTK_WINDOW(top), &width, &height);
	if (outer.width > width || outer.height > height)
		gtk_window_resize(GTK_WINDOW(top), LogicalFromProgram(w->requestedWidth) - (outer.width - width),
				  LogicalFromProgram(w->requestedHeight) - (outer.height - height));
	return FALSE;
}

void CreateTopLevel(HWND w, int x, int y, int width, int height, const char *menuName)
{
	GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);

	w->top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	SeparateInput(w->top);
	gtk_window_set_title(GTK_WINDOW(w->top), Utf8FromAnsi(w->text.c_str(), -1).c_str());
	if (width != CW_USEDEFAULT)
		gtk_window_set_default_size(GTK_WINDOW(w->top), LogicalFromProgram(width), LogicalFromProgram(height));
	if (x != CW_USEDEFAULT)
		gtk_window_move(GTK_WINDOW(w->top), LogicalFromProgram(x), LogicalFromProgram(y));
	w->requestedWidth = width == CW_USEDEFAULT ? 640 : width;
	w->requestedHeight = height == CW_USEDEFAULT ? 480 : height;
	if (menuName)
		if (GtkWidget *bar = BuildMenuBar(menuName, w))
			gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
	w->area = NewClientArea(w);
	gtk_box_pack_start(GTK_BOX(box), w->area, TRUE, TRUE, 0);
	gtk_container_add(GTK_CONTAINER(w->top), box);
	gtk_widget_show_all(box);
	g_signal_connect(w->area, "draw", G_CALLBACK(OnDraw), w);
	g_signal_connect(w->area, "size-allocate", G_CALLBACK(OnResize), w);
	ConnectInput(w, w->top);
	g_signal_connect(w->top, "map-event", G_CALLBACK(FitInFrame), w);
	g_signal_connect(w->top, "window-state-event", G_CALLBACK(OnWindowState), w);
	InvalidateAll(w);
}

// Each top-level window has a window group of its own: GTK's grabs, its
// way of making a window modal, then hold back the input of that one alone.
// After any transient parent is set, which puts a window in its parent's group.
void SeparateInput(GtkWidget *top)
{
	GtkWindowGroup *group = gtk_window_group_new();

	gtk_window_group_add_window(group, GTK_WINDOW(top));
	g_object_unref(group);
}

// A disabled window takes no keys or clicks and cannot be closed, and looks
// the same, as on Windows: a stand-in that is never shown holds the grab of
// the window's group, so GTK hands the window's input to the stand-in and
// ignores its close button. Every other window goes on, its dialogs too.
void SetEnabled(HWND w, bool enabled)
{
	w->enabled = enabled;
	if (!w->top)
		return;
	if (!w->standIn) {
		w->standIn = gtk_window_new(GTK_WINDOW_POPUP);
		gtk_window_group_add_window(gtk_window_get_group(GTK_WINDOW(w->top)), GTK_WINDOW(w->standIn));
		gtk_widget_realize(w->standIn);	// GTK delivers only to a realized window
	}
	if (enabled)
		gtk_grab_remove(w->standIn);
	else
		gtk_grab_add(w->standIn);
}

void DestroyTopLevel(HWND w)
{
	if (w->standIn)
		gtk_widget_destroy(w->standIn);
	if (w->top) {
		g_signal_handlers_disconnect_by_data(w->top, w);
		if (w->area)
			g_signal_handlers_disconnect_by_data(w->area, w);
		gtk_widget_destroy(w->top);
	}
	w->top = w->area = w->fixed = w->standIn = nullptr;
}

int ClientWidth(HWND w)
{
	int width = w->area ? gtk_widget_get_allocated_width(w->area) : 0;
	return width > 1 ? ProgramFromLogical(width) : w->requestedWidth;
}

int ClientHeight(HWND w)
{
	int height = w->area ? gtk_widget_get_allocated_height(w->area) : 0;
	return height > 1 ? ProgramFromLogical(height) : w->requestedHeight;
}

// A display change: every main window hears of the new depth and size.
static void OnMonitorsChanged(GdkScreen *screen, gpointer)
{
	GdkVisual *visual = gdk_screen_get_system_visual(screen);
	int depth = visual ? gdk_visual_get_depth(visual) : 0;
	LPARAM size = MAKELONG(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

	for (HWND w : AllWindows())
		if (w->top && !w->owner && !w->dlgProc && w->remote.empty())
			PostMessageA(w, WM_DISPLAYCHANGE, depth, size);
}

// Dialogs and message boxes draw their own caption, so that it shows with
// any window manager or none, a close box only where the style asks for it.
void SetCaption(GtkWidget *top, const std::string &ansi, bool closeBox)
{
	GtkWidget *bar = gtk_header_bar_new();

	gtk_header_bar_set_title(GTK_HEADER_BAR(bar), Utf8FromAnsi(ansi.c_str(), -1).c_str());
	gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), closeBox);
	gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), ":close");
	gtk_style_context_add_class(gtk_widget_get_style_context(bar), "win32-caption");
	gtk_widget_show(bar);
	gtk_window_set_titlebar(GTK_WINDOW(top), bar);
}

// Fixes the text scale, tightens GTK's default styling so that controls fit
// the sizes of a dialog template, and follows display changes.
// GTK's accessibility bridge registers the program with the AT-SPI registry
// by a few round trips on the main loop, and a screen reader hears nothing
// of what happens before: the first window's activation would go unspoken.
// The loop runs until it has been idle for a moment, a second at most.
static void LetAccessibilityRegister(void)
{
	const gint64 still = 100000, most = 1000000;
	gint64 start = g_get_monotonic_time(), last = start;

	for (gint64 now = start; now - last < still && now - start < most; now = g_get_monotonic_time()) {
		if (g_main_context_iteration(nullptr, FALSE))
			last = now;
		else
			g_usleep(1000);
	}
}

void StartGlue(void)
{
	GtkCssProvider *css = gtk_css_provider_new();

	StartTextScale();
	gtk_css_provider_load_from_data(css,
		".win32-dialog entry { min-height: 0; padding: 0 4px; border-radius: 0; }"
		".win32-dialog button { min-height: 0; min-width: 0; padding: 0 2px; }"
		".win32-dialog radiobutton { padding: 0; }"
		".win32-caption { min-height: 0; padding: 0 2px 0 6px; }"
		// Without a compositor GTK frames a dialog with a band for resizing
		// that lies outside where the dialog is put; a dialog is not resized.
		"window.solid-csd decoration { padding: 0; border-width: 0; margin: 0; box-shadow: none; }"
		".win32-caption button.titlebutton { min-height: 0; min-width: 0; padding: 2px; }", -1, nullptr);
	gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
						  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
	g_object_unref(css);
	// As on Windows, a click in an edit places the caret; only the dialog
	// manager's Tab selects its text.
	g_object_set(gtk_settings_get_default(), "gtk-entry-select-on-focus", FALSE, nullptr);
	g_signal_connect(gdk_screen_get_default(), "monitors-changed", G_CALLBACK(OnMonitorsChanged), nullptr);
	if (g_strcmp0(g_getenv("NO_AT_BRIDGE"), "1") != 0) {
		LetAccessibilityRegister();
		StartReaderKeys();
	}
}
