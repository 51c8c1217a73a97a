// The test-driving interface: linked into tests only.
#include <gdk/gdkx.h>
#include <map>
#include <X11/Xatom.h>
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
	// A compositor without a seat has no keyboard to name.
	if (GdkSeat *seat = gdk_display_get_default_seat(gdk_display_get_default()))
		gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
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
bool PressKeyOnDisplay(unsigned keyval)
{
	GdkDisplay *display = gdk_display_get_default();

	if (!GDK_IS_X11_DISPLAY(display))
		return false;
	Display *x = GDK_DISPLAY_XDISPLAY(display);
	KeyCode code = XKeysymToKeycode(x, keyval);
	XTestFakeKeyEvent(x, code, True, CurrentTime);
	XTestFakeKeyEvent(x, code, False, CurrentTime);
	XFlush(x);
	return true;
}

void AskRegistryAboutKeys(const char *busAddress)
{
	AskReaderAboutKeys(busAddress);
}

void ReportActivation(HWND window, bool active)
{
	HWND w = WindowFromHandle(window);
	GdkWindow *shown = w && w->top ? gtk_widget_get_window(w->top) : nullptr;

	if (!shown)
		return;
	GdkEvent *event = gdk_event_new(GDK_WINDOW_STATE);
	int state = gdk_window_get_state(shown) & ~GDK_WINDOW_STATE_FOCUSED;
	event->window_state.window = GDK_WINDOW(g_object_ref(shown));
	event->window_state.changed_mask = GDK_WINDOW_STATE_FOCUSED;
	event->window_state.new_window_state = (GdkWindowState)(state | (active ? GDK_WINDOW_STATE_FOCUSED : 0));
	gtk_main_do_event(event);
	gdk_event_free(event);
}

int FramesDrawn(HWND window)
{
	HWND w = WindowFromHandle(window);

	return w && w->area ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w->area), "test-frames")) : 0;
}

static std::map<HWND, std::vector<TextChange>> told;	// by window, not yet taken

static void OnTextChange(AtkObject *object, gint offset, gint, gchar *text, gpointer kind)
{
	HWND w = (HWND)g_object_get_data(G_OBJECT(object), "test-window");
	told[w].push_back(TextChange { (char)GPOINTER_TO_INT(kind), offset, text ? text : "", FramesDrawn(w) });
}

// The area's accessible, as the AT bridge makes it when a client asks.
static AtkObject *ClientAccessibleOf(HWND w)
{
	AtkObject *object = gtk_widget_get_accessible(w->area);

	if (!g_object_get_data(G_OBJECT(object), "test-window")) {
		g_object_set_data(G_OBJECT(object), "test-window", w);
		g_signal_connect(object, "text-insert", G_CALLBACK(OnTextChange), GINT_TO_POINTER('+'));
		g_signal_connect(object, "text-remove", G_CALLBACK(OnTextChange), GINT_TO_POINTER('-'));
	}
	return object;
}

std::string AccessibleText(HWND window)
{
	HWND w = WindowFromHandle(window);

	if (!w || !w->area)
		return "";
	gchar *text = atk_text_get_text(ATK_TEXT(ClientAccessibleOf(w)), 0, -1);
	std::string s = text ? text : "";
	g_free(text);
	return s;
}

bool AccessibleCharacterBox(HWND window, int offset, RECT *box, bool onScreen)
{
	HWND w = WindowFromHandle(window);
	int x, y, width, height, ox = 0, oy = 0;

	if (!w || !w->area)
		return false;
	atk_text_get_character_extents(ATK_TEXT(ClientAccessibleOf(w)), offset, &x, &y, &width, &height,
				       onScreen ? ATK_XY_SCREEN : ATK_XY_WINDOW);
	if (width < 0 ||
	    (!onScreen && !gtk_widget_translate_coordinates(w->area, gtk_widget_get_toplevel(w->area), 0, 0, &ox, &oy)))
		return false;
	SetRect(box, x - ox, y - oy, x - ox + width, y - oy + height);
	return true;
}

bool AccessibleAreaOnScreen(HWND window, RECT *box)
{
	HWND w = WindowFromHandle(window);
	int x, y, width, height;

	if (!w || !w->area)
		return false;
	atk_component_get_extents(ATK_COMPONENT(ClientAccessibleOf(w)), &x, &y, &width, &height, ATK_XY_SCREEN);
	SetRect(box, x, y, x + width, y + height);
	return x != G_MININT;
}

std::vector<TextChange> TextChangesTold(HWND window)
{
	HWND w = WindowFromHandle(window);

	if (!w || !w->area)
		return {};
	ClientAccessibleOf(w);
	std::vector<TextChange> changes = std::move(told[w]);
	told.erase(w);
	return changes;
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

// The record is the dialog's own, gone with it.
static std::vector<std::string> *FocusAndTextRecord(HWND d)
{
	return (std::vector<std::string> *)g_object_get_data(G_OBJECT(d->top), "test-told");
}

static void Tell(HWND c, char what)
{
	FocusAndTextRecord(c->owner)->push_back(what + std::to_string(c->id));
}

static void OnStateTold(AtkObject *, gchar *state, gboolean set, gpointer c)
{
	HWND control = (HWND)c;

	if (!set || strcmp(state, "focused"))
		return;
	Tell(control, 'F');
	if (ControlTextSelected(control->owner, control->id))
		FocusAndTextRecord(control->owner)->back() += '+';
}

static void OnSelectionTold(AtkObject *, gpointer c)
{
	Tell((HWND)c, 'S');
}

static void OnCaretTold(AtkObject *, gint, gpointer c)
{
	Tell((HWND)c, 'C');
}

static void FreeRecord(gpointer record)
{
	delete (std::vector<std::string> *)record;
}

std::vector<std::string> FocusAndTextTold(HWND dialog)
{
	HWND d = WindowFromHandle(dialog);

	if (!d || !d->top)
		return {};
	if (!FocusAndTextRecord(d)) {
		g_object_set_data_full(G_OBJECT(d->top), "test-told", new std::vector<std::string>, FreeRecord);
		for (HWND c : d->controls) {
			GObject *object = G_OBJECT(gtk_widget_get_accessible(c->widget));
			g_signal_connect(object, "state-change", G_CALLBACK(OnStateTold), c);
			if (c->kind != CONTROL_EDIT)
				continue;
			g_signal_connect(object, "text-selection-changed", G_CALLBACK(OnSelectionTold), c);
			g_signal_connect(object, "text-caret-moved", G_CALLBACK(OnCaretTold), c);
		}
	}
	std::vector<std::string> told;
	told.swap(*FocusAndTextRecord(d));
	return told;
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
		for (size_t i = w->lastPaint; i < w->runs.size(); i++) {
			const TextRun &run = w->runs[i];
			texts.push_back(PaintedText { run.text, run.x, run.y, run.font == GetStockObject(SYSTEM_FIXED_FONT) });
		}
	return texts;
}

bool OwnerEnabled(HWND window)
{
	HWND w = WindowFromHandle(window);
	return w && w->enabled;
}

static GtkWidget *TopLevel(HWND window)
{
	HWND w = WindowFromHandle(window);
	MessageBoxRecord *box = CurrentMessageBox();

	return w ? w->top : box ? box->widget : nullptr;
}

// A frame that draws whatever waits to be drawn, and nothing else. Only GLib
// runs meanwhile: the program's queue waits.
static void WaitForFrame(GtkWidget *widget)
{
	bool drawn = false;
	GdkFrameClock *clock = gtk_widget_get_frame_clock(widget);
	gint64 deadline = g_get_monotonic_time() + 2000000;

	if (!clock)
		return;
	gulong id = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool *d) { *d = true; }), &drawn);
	gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
	while (!drawn && g_get_monotonic_time() < deadline)
		WaitForEvents(true);
	g_signal_handler_disconnect(clock, id);
	gdk_display_sync(gdk_display_get_default());
}

ScreenPixels ClientAreaPixels(HWND window)
{
	HWND w = WindowFromHandle(window);
	ScreenPixels pixels;

	if (!w || !w->area || !gtk_widget_get_window(w->area))
		return pixels;
	WaitForFrame(w->area);
	GdkWindow *area = gtk_widget_get_window(w->area);
	GdkPixbuf *shot = gdk_pixbuf_get_from_window(area, 0, 0, gdk_window_get_width(area), gdk_window_get_height(area));
	if (!shot)
		return pixels;
	pixels.width = gdk_pixbuf_get_width(shot);
	pixels.height = gdk_pixbuf_get_height(shot);
	pixels.scale = gdk_window_get_scale_factor(area);
	int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
	const guchar *data = gdk_pixbuf_read_pixels(shot);
	for (int y = 0; y < pixels.height; y++)
		for (int x = 0; x < pixels.width; x++)
			pixels.rgb.insert(pixels.rgb.end(), data + y * stride + x * channels, data + y * stride + x * channels + 3);
	g_object_unref(shot);
	return pixels;
}

bool SaveScreenshot(HWND window, const char *name)
{
	GtkWidget *top = TopLevel(window);
	const char *dir = g_getenv("SHOTS");

	if (!dir)
		return true;
	std::string path = std::string(dir) + "/" + name + ".png";
	g_mkdir_with_parents(dir, 0755);
	if (!top || !gtk_widget_get_window(top))
		return false;
	WaitForFrame(top);
	GdkWindow *shown = gtk_widget_get_window(top);
	GdkPixbuf *shot = gdk_pixbuf_get_from_window(shown, 0, 0, gdk_window_get_width(shown), gdk_window_get_height(shown));
	bool saved = shot && gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
	if (shot)
		g_object_unref(shot);
	return saved;
}

// A widget's rectangle in its top-level's coordinates.
static GdkRectangle Placed(GtkWidget *widget, GtkWidget *top)
{
	GdkRectangle r = { 0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget) };
	gtk_widget_translate_coordinates(widget, top, 0, 0, &r.x, &r.y);
	return r;
}

// Where a label's text is, by its layout's logical extents.
static GdkRectangle LabelText(GtkWidget *label, GtkWidget *top)
{
	GdkRectangle text, at = Placed(label, top), allocation;
	PangoRectangle logical;
	int x, y;

	gtk_widget_get_allocation(label, &allocation);
	gtk_label_get_layout_offsets(GTK_LABEL(label), &x, &y);
	pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(label)), nullptr, &logical);
	text.x = at.x + x - allocation.x + logical.x;
	text.y = at.y + y - allocation.y + logical.y;
	text.width = logical.width;
	text.height = logical.height;
	return text;
}

static bool Inside(const GdkRectangle &inner, const GdkRectangle &outer)
{
	return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
	       inner.y + inner.height <= outer.y + outer.height;
}

static void CollectShown(GtkWidget *widget, std::vector<GtkWidget *> *shown)
{
	if (!gtk_widget_get_mapped(widget))
		return;
	shown->push_back(widget);
	if (GTK_IS_CONTAINER(widget))
		gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget *child, gpointer list) {
			CollectShown(child, (std::vector<GtkWidget *> *)list);
		}, shown);
}

std::vector<std::string> CaptionButtons(HWND window)
{
	GtkWidget *top = TopLevel(window);
	std::vector<GtkWidget *> shown;
	std::vector<std::string> buttons;

	if (!top)
		return buttons;
	WaitForFrame(top);
	CollectShown(top, &shown);
	for (GtkWidget *widget : shown) {
		GtkStyleContext *style = gtk_widget_get_style_context(widget);
		for (const char *kind : { "minimize", "maximize", "close" })
			if (gtk_style_context_has_class(style, "titlebutton") && gtk_style_context_has_class(style, kind))
				buttons.push_back(kind);
	}
	return buttons;
}

static std::string Described(GtkWidget *widget)
{
	const char *text = GTK_IS_LABEL(widget) ? gtk_label_get_text(GTK_LABEL(widget))
			 : GTK_IS_BUTTON(widget) ? gtk_button_get_label(GTK_BUTTON(widget))
			 : GTK_IS_ENTRY(widget) ? "an edit field" : nullptr;
	return std::string(G_OBJECT_TYPE_NAME(widget)) + " \"" + (text ? text : "") + "\"";
}

static std::string Rect(const GdkRectangle &r)
{
	return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," + std::to_string(r.y);
}

std::vector<std::string> TextOverflows(HWND window)
{
	GtkWidget *top = TopLevel(window);
	HWND dialog = WindowFromHandle(window);
	std::vector<std::string> found;
	std::vector<GtkWidget *> shown;

	if (!top)
		return { "no such window" };
	WaitForFrame(top);
	CollectShown(top, &shown);
	// A dialog's text stays within its template; a box's within the box.
	GdkRectangle frame = Placed(top, top);
	if (dialog && dialog->fixed) {
		frame = Placed(dialog->fixed, top);
		gtk_widget_get_size_request(dialog->fixed, &frame.width, &frame.height);
	}
	for (GtkWidget *widget : shown) {
		bool control = GTK_IS_BUTTON(widget) || GTK_IS_ENTRY(widget);
		int width, height;
		gtk_widget_get_size_request(widget, &width, &height);
		if (dialog && gtk_widget_get_parent(widget) == dialog->fixed &&
		    (gtk_widget_get_allocated_width(widget) > width || gtk_widget_get_allocated_height(widget) > height))
			found.push_back(Described(widget) + " needs " + Rect(Placed(widget, top)) + ", its template gives " +
					std::to_string(width) + "x" + std::to_string(height));
		if (!GTK_IS_LABEL(widget) || control)
			continue;
		GdkRectangle text = LabelText(widget, top);
		if (pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(widget))))
			found.push_back(Described(widget) + " is cut short");
		if (gtk_widget_is_ancestor(widget, dialog && dialog->fixed ? dialog->fixed : top) && !Inside(text, frame))
			found.push_back(Described(widget) + " text " + Rect(text) + " leaves its frame " + Rect(frame));
		for (GtkWidget *other : shown) {
			GdkRectangle place = Placed(other, top), overlap;
			if ((GTK_IS_BUTTON(other) || GTK_IS_ENTRY(other)) && !gtk_widget_is_ancestor(widget, other) &&
			    gdk_rectangle_intersect(&text, &place, &overlap))
				found.push_back(Described(widget) + " text " + Rect(text) + " runs onto " + Described(other) +
						" " + Rect(place));
		}
	}
	return found;
}

bool RectOnScreen(HWND window, RECT *rect)
{
	HWND w = WindowFromHandle(window);
	GdkDisplay *display = gdk_display_get_default();

	if (!w || !w->top || !gtk_widget_get_mapped(w->top) || !GDK_IS_X11_DISPLAY(display))
		return false;
	Display *x = GDK_DISPLAY_XDISPLAY(display);
	Window outer = GDK_WINDOW_XID(gtk_widget_get_window(w->top)), root, parent, *children;
	unsigned count, width, height, border, depth;
	int left, top;
	for (;;) {
		if (!XQueryTree(x, outer, &root, &parent, &children, &count))
			return false;
		if (children)
			XFree(children);
		if (parent == root)
			break;
		outer = parent;
	}
	XWindowAttributes shown;
	if (!XGetWindowAttributes(x, outer, &shown) || shown.map_state != IsViewable)
		return false;	// the window manager has yet to frame and show it
	if (!XGetGeometry(x, outer, &root, &left, &top, &width, &height, &border, &depth))
		return false;
	int s = gdk_window_get_scale_factor(gtk_widget_get_window(w->top));
	*rect = RECT { left / s, top / s, (left + (int)(width + 2 * border)) / s, (top + (int)(height + 2 * border)) / s };
	Atom type;
	int format;
	unsigned long items, after;
	unsigned char *data = nullptr;
	XGetWindowProperty(x, GDK_WINDOW_XID(gtk_widget_get_window(w->top)), XInternAtom(x, "_GTK_FRAME_EXTENTS", False),
			   0, 4, False, XA_CARDINAL, &type, &format, &items, &after, &data);
	if (data && items == 4 && format == 32) {
		const long *margin = (const long *)data;	// left, right, top, bottom
		*rect = RECT { rect->left + (int)margin[0] / s, rect->top + (int)margin[2] / s, rect->right - (int)margin[1] / s,
			       rect->bottom - (int)margin[3] / s };
	}
	if (data)
		XFree(data);
	return true;
}
