// The test-driving interface: linked into tests only.
#include <gdk/gdkx.h>
#include <X11/extensions/XTest.h>
#include "queue.h"
#include "testing.h"
#include "window.h"

static std::function<void(HWND)> modalAction;
static int unanswered;
static bool quitReceived;
static int quitExitCode;

// Without an action a modal loop would wait for a person: end it instead.
static void OnModalIdle(HWND modal)
{
	if (modalAction) {
		modalAction(modal);
		return;
	}
	unanswered++;
	if (modal)
		EndDialog(modal, IDCANCEL);
	else
		AnswerMessageBox();
}

// An emission hook sees every draw, whatever the handlers return.
static gboolean CountFrame(GSignalInvocationHint *, guint, const GValue *values, gpointer)
{
	GObject *widget = G_OBJECT(g_value_get_object(&values[0]));
	int frames = GPOINTER_TO_INT(g_object_get_data(widget, "test-frames"));

	g_object_set_data(widget, "test-frames", GINT_TO_POINTER(frames + 1));
	return TRUE;
}

// A tick keeps blocking waits short, so that deadlines are looked at.
static gboolean Tick(gpointer)
{
	return G_SOURCE_CONTINUE;
}

bool TestStart(void)
{
	if (!gtk_init_check(nullptr, nullptr))
		return false;
	StartGlue();
	modalIdleHook = OnModalIdle;
	g_timeout_add(20, Tick, nullptr);
	g_signal_add_emission_hook(g_signal_lookup("draw", GTK_TYPE_WIDGET), 0, CountFrame, nullptr, nullptr);
	return true;
}

void WhenModalIdle(const std::function<void(HWND)> &action)
{
	modalAction = action;
}

int UnansweredModals(void)
{
	return unanswered;
}

static bool Idle(void)
{
	return !WindowToPaint() && !g_main_context_pending(nullptr);
}

// One message, taken and dispatched as WinMain's loop does; false when none
// was ready, or when WM_QUIT came, which ends WinMain's loop.
static bool DispatchOne(HACCEL accelerators)
{
	MSG msg;

	if (!NextMessage(&msg, [] { return true; }))
		return false;
	if (msg.message == WM_QUIT) {
		quitReceived = true;
		quitExitCode = (int)msg.wParam;
		return false;
	}
	if (!TranslateAcceleratorA(msg.hwnd, accelerators, &msg)) {
		TranslateMessage(&msg);
		DispatchMessageA(&msg);
	}
	return true;
}

void PumpUntilIdle(HACCEL accelerators)
{
	while (DispatchOne(accelerators) || !Idle())
		;
}

bool PumpUntil(const std::function<bool()> &done, int milliseconds, HACCEL accelerators)
{
	gint64 deadline = g_get_monotonic_time() + milliseconds * 1000LL;

	while (!done()) {
		if (g_get_monotonic_time() > deadline)
			return false;
		if (!DispatchOne(accelerators))
			WaitForEvents(true);
	}
	return true;
}

// A key press as the X server would deliver it to the window.
void PressKey(HWND window, unsigned keyval, unsigned modifiers)
{
	HWND w = WindowFromHandle(window);
	GdkKeymapKey *keys = nullptr;
	gint count = 0;

	if (w && w->kind != CONTROL_NONE)
		w = w->owner;
	if (!w || !w->top)
		return;
	GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
	event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w->top)));
	event->key.keyval = keyval;
	event->key.state = modifiers;
	event->key.time = GDK_CURRENT_TIME;
	if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) && count > 0)
		event->key.hardware_keycode = (guint16)keys[0].keycode;
	g_free(keys);
	gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
	gtk_main_do_event(event);
	gdk_event_free(event);
}

bool QuitReceived(int *exitCode)
{
	bool received = quitReceived;

	*exitCode = quitExitCode;
	quitReceived = false;
	return received;
}

// Through the display server's XTEST extension, as from the keyboard: the
// window with the keyboard focus gets it once GTK reads the display.
void PressKeyOnDisplay(unsigned keyval)
{
	GdkDisplay *display = gdk_display_get_default();

	if (!GDK_IS_X11_DISPLAY(display))
		return;
	Display *x = GDK_DISPLAY_XDISPLAY(display);
	KeyCode code = XKeysymToKeycode(x, keyval);
	XTestFakeKeyEvent(x, code, True, CurrentTime);
	XTestFakeKeyEvent(x, code, False, CurrentTime);
	XFlush(x);
}

int FramesDrawn(HWND window)
{
	HWND w = WindowFromHandle(window);

	return w && w->area ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w->area), "test-frames")) : 0;
}

void TypeText(HWND window, const char *utf8)
{
	for (const char *p = utf8; *p; p = g_utf8_next_char(p)) {
		gunichar c = g_utf8_get_char(p);
		PressKey(window, gdk_unicode_to_keyval(c), g_unichar_isupper(c) ? GDK_SHIFT_MASK : 0);
	}
}

HWND OpenDialog(void)
{
	HWND found = nullptr;

	for (HWND w : AllWindows())
		if (w->dlgProc && !w->dialogEnded)
			found = w;
	return found;
}

std::string DialogCaption(HWND dialog)
{
	HWND d = WindowFromHandle(dialog);
	return d ? d->text : "";
}

// As if typed over the whole text: an edit's width limit applies.
void FillControl(HWND dialog, int id, const char *utf8)
{
	HWND c = ControlOf(dialog, id);
	gint position = 0;

	if (!c || c->kind != CONTROL_EDIT)
		return;
	gtk_editable_delete_text(GTK_EDITABLE(c->widget), 0, -1);
	gtk_editable_insert_text(GTK_EDITABLE(c->widget), utf8, -1, &position);
}

// As Ctrl+V pastes: the text on the clipboard, and the entry's own paste.
void PasteIntoControl(HWND dialog, int id, const char *utf8)
{
	HWND c = ControlOf(dialog, id);

	if (!c || c->kind != CONTROL_EDIT)
		return;
	gtk_clipboard_set_text(gtk_widget_get_clipboard(c->widget, GDK_SELECTION_CLIPBOARD), utf8, -1);
	g_signal_emit_by_name(c->widget, "paste-clipboard");
}

std::string ControlText(HWND dialog, int id)
{
	HWND c = ControlOf(dialog, id);

	if (!c)
		return "";
	if (c->kind == CONTROL_EDIT)
		return gtk_entry_get_text(GTK_ENTRY(c->widget));
	if (c->kind == CONTROL_STATIC)
		return gtk_label_get_text(GTK_LABEL(c->widget));
	return gtk_button_get_label(GTK_BUTTON(c->widget));
}

void ClickControl(HWND dialog, int id)
{
	if (HWND c = ControlOf(dialog, id))
		gtk_button_clicked(GTK_BUTTON(c->widget));
}

bool ControlHasFocus(HWND dialog, int id)
{
	HWND c = ControlOf(dialog, id);
	return c && gtk_widget_has_focus(c->widget);
}

bool ControlTextSelected(HWND dialog, int id)
{
	HWND c = ControlOf(dialog, id);
	gint start, end;

	if (!c || c->kind != CONTROL_EDIT)
		return false;
	return gtk_editable_get_selection_bounds(GTK_EDITABLE(c->widget), &start, &end) &&
	       start == 0 && end == gtk_entry_get_text_length(GTK_ENTRY(c->widget));
}

bool MessageBoxOpen(BoxShown *box)
{
	MessageBoxRecord *open = CurrentMessageBox();

	if (!open)
		return false;
	*box = BoxShown { open->text, open->caption, (open->type & MB_ICONERROR) != 0 };
	return true;
}

void AnswerMessageBox(void)
{
	if (MessageBoxRecord *open = CurrentMessageBox())
		gtk_dialog_response(GTK_DIALOG(open->widget), GTK_RESPONSE_OK);
}

std::vector<PaintedText> PaintedTexts(HWND window)
{
	std::vector<PaintedText> texts;
	HWND w = WindowFromHandle(window);

	if (w)
		for (const TextRun &run : w->lastRuns)
			texts.push_back(PaintedText { run.text, run.x, run.y, run.font == GetStockObject(SYSTEM_FIXED_FONT) });
	return texts;
}

bool OwnerEnabled(HWND window)
{
	HWND w = WindowFromHandle(window);
	return w && w->enabled;
}
