// Modal dialogs from templates and their controls, with the dialog manager's
// rules: focus on the first tab stop, Tab in template order, Enter for the
// default button, Esc for IDCANCEL, and the owner disabled meanwhile.
#include <algorithm>
#include "queue.h"
#include "resource.h"
#include "scale.h"
#include "window.h"

// The length of text up to its first CR or LF.
static int FirstLineLength(const char *text, int length)
{
	int n = 0;

	while (n < length && text[n] != '\r' && text[n] != '\n')
		n++;
	return n;
}

// How many bytes of text, inserted at a character position, leave the whole
// within the field's width. One layout of the result, however long: where
// the insertion would have to end is found from its positions.
static int FittingLength(HWND c, const char *text, int length, int position)
{
	GtkEntry *entry = GTK_ENTRY(c->widget);
	GdkRectangle area;

	gtk_entry_get_text_area(entry, &area);
	int width = (area.width > 1 ? area.width : c->limitWidth) * PANGO_SCALE;
	std::string current = gtk_entry_get_text(entry);
	int at = (int)(g_utf8_offset_to_pointer(current.c_str(), position) - current.c_str());
	std::string result = current.substr(0, at) + std::string(text, length) + current.substr(at);
	PangoLayout *layout = gtk_widget_create_pango_layout(c->widget, result.c_str());
	int total, index, trailing;
	PangoRectangle end;

	pango_layout_get_size(layout, &total, nullptr);
	if (total <= width) {
		g_object_unref(layout);
		return length;
	}
	// The text after the insertion keeps its width; the insertion gets the rest.
	pango_layout_index_to_pos(layout, at + length, &end);
	pango_layout_xy_to_index(layout, width - (total - end.x), 0, &index, &trailing);
	g_object_unref(layout);
	return std::clamp(index - at, 0, length);
}

// A one-line edit holds no line break: of an insertion (a paste, a drop, an
// input method's text) it takes what comes before the first one, as Windows'
// edit takes a paste. Without ES_AUTOHSCROLL it takes no more than fits its
// width: of an insertion that would not fit, the longest prefix that does.
static void OnEditInsert(GtkEditable *editable, const gchar *text, gint length, gint *position, gpointer data)
{
	HWND c = (HWND)data;

	if (length < 0)
		length = (int)strlen(text);
	int keep = FirstLineLength(text, length);
	if (keep > 0 && !(c->style & ES_AUTOHSCROLL))
		keep = FittingLength(c, text, keep, *position);
	if (keep == length)
		return;
	g_signal_handlers_block_by_func(editable, (gpointer)OnEditInsert, data);
	if (keep > 0)
		gtk_editable_insert_text(editable, text, keep, position);
	g_signal_handlers_unblock_by_func(editable, (gpointer)OnEditInsert, data);
	g_signal_stop_emission_by_name(editable, "insert-text");
}

static void OnButtonClicked(GtkButton *, gpointer data)
{
	HWND c = WindowFromHandle((HWND)data);

	if (c && c->owner->enabled)
		PostMessageA(c->owner, WM_COMMAND, MAKELONG(c->id, BN_CLICKED), (LPARAM)c);
}

static GtkWidget *ControlWidget(HWND c, const DialogItem &item, GtkWidget *lastRadio)
{
	UINT type = item.style & BS_TYPEMASK;

	if (g_ascii_strcasecmp(item.className.c_str(), "Edit") == 0) {
		c->kind = CONTROL_EDIT;
		GtkWidget *entry = gtk_entry_new();
		gtk_entry_set_width_chars(GTK_ENTRY(entry), 0);
		g_signal_connect(entry, "insert-text", G_CALLBACK(OnEditInsert), c);
		return entry;
	}
	std::string label = Utf8FromAnsi(item.text.c_str(), -1);
	if (g_ascii_strcasecmp(item.className.c_str(), "Button") == 0 && type == BS_AUTORADIOBUTTON) {
		c->kind = CONTROL_RADIO;
		GtkRadioButton *group = lastRadio && !(item.style & WS_GROUP) ? GTK_RADIO_BUTTON(lastRadio) : nullptr;
		return gtk_radio_button_new_with_mnemonic_from_widget(group, GtkMnemonic(item.text).c_str());
	}
	if (g_ascii_strcasecmp(item.className.c_str(), "Button") == 0) {
		c->kind = CONTROL_BUTTON;
		GtkWidget *button = gtk_button_new_with_mnemonic(GtkMnemonic(item.text).c_str());
		g_signal_connect(button, "clicked", G_CALLBACK(OnButtonClicked), c);
		return button;
	}
	c->kind = CONTROL_STATIC;
	GtkWidget *text = gtk_label_new(label.c_str());
	gtk_label_set_xalign(GTK_LABEL(text), (item.style & SS_CENTER) ? 0.5f : 0.0f);
	gtk_label_set_yalign(GTK_LABEL(text), 0.0f);
	gtk_label_set_justify(GTK_LABEL(text), (item.style & SS_CENTER) ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
	return text;
}

static LRESULT CALLBACK DialogWndProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam)
{
	return d->dlgProc ? d->dlgProc(d, message, wParam, lParam) : 0;
}

// The dialog and its controls, laid out from dialog units in the program's
// pixels, as the dialog manager takes them, then mapped to the screen.
static HWND CreateDialogWindow(const DialogTemplate &t, HWND owner, DLGPROC proc)
{
	int bx, by;
	HWND d = new HWND__;

	DialogBaseUnits(&bx, &by);
	auto px = [bx](int u) { return LogicalFromProgram(u * bx / 4); };
	auto py = [by](int u) { return LogicalFromProgram(u * by / 8); };
	d->className = "#32770";
	d->text = t.caption;
	d->style = t.style;
	d->proc = DialogWndProc;
	d->dlgProc = proc;
	d->owner = owner;
	AddWindow(d);
	d->top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	gtk_style_context_add_class(gtk_widget_get_style_context(d->top), "win32-dialog");
	SetCaption(d->top, t.caption, (t.style & WS_SYSMENU) != 0);
	gtk_window_set_resizable(GTK_WINDOW(d->top), FALSE);
	if (owner && owner->top) {
		gtk_window_set_transient_for(GTK_WINDOW(d->top), GTK_WINDOW(owner->top));
		gtk_window_set_modal(GTK_WINDOW(d->top), TRUE);
	}
	SeparateInput(d->top);
	d->fixed = gtk_fixed_new();
	gtk_widget_set_size_request(d->fixed, px(t.cx), py(t.cy));
	gtk_window_set_default_size(GTK_WINDOW(d->top), px(t.cx), py(t.cy));
	gtk_container_add(GTK_CONTAINER(d->top), d->fixed);
	GtkWidget *lastRadio = nullptr;
	for (const DialogItem &item : t.items) {
		HWND c = new HWND__;
		c->className = item.className;
		c->style = item.style;
		c->id = item.id;
		c->owner = d;
		c->widget = ControlWidget(c, item, lastRadio);
		c->limitWidth = px(item.cx);
		lastRadio = c->kind == CONTROL_RADIO ? c->widget : nullptr;
		if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && c->kind == CONTROL_BUTTON)
			d->defaultId = item.id;
		gtk_widget_set_can_focus(c->widget, c->kind != CONTROL_STATIC);
		gtk_widget_set_size_request(c->widget, px(item.cx), py(item.cy));
		gtk_fixed_put(GTK_FIXED(d->fixed), c->widget, px(item.x), py(item.y));
		d->controls.push_back(c);
		AddWindow(c);
	}
	gtk_widget_show_all(d->fixed);
	NameDialogControls(d);
	ConnectInput(d, d->top);
	// Placed by the template, from the owner's client area.
	int ox = 0, oy = 0;
	if (owner && owner->area && gtk_widget_get_window(owner->area))
		gdk_window_get_origin(gtk_widget_get_window(owner->area), &ox, &oy);
	gtk_window_move(GTK_WINDOW(d->top), ox + px(t.x), oy + py(t.y));
	return d;
}

static std::vector<HWND> TabStops(HWND d)
{
	std::vector<HWND> stops;

	for (HWND c : d->controls)
		if ((c->style & WS_TABSTOP) && gtk_widget_get_sensitive(c->widget))
			stops.push_back(c);
	return stops;
}

static HWND FocusedControl(HWND d)
{
	GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(d->top));

	for (HWND c : d->controls)
		if (c->widget == focus)
			return c;
	return nullptr;
}

// Keyboard focus as the dialog manager gives it: an edit's text selected.
// A screen reader on a busy machine may act on the last of GTK's reports of
// a focus move alone. It takes a caret move in the focused field before that
// report for the move itself, and never says the field's label; and it
// speaks a change in the field that it still has as focused. So the text is
// selected before the focus comes, with the caret kept at whichever end it
// stands, and what the field left tells (its selection lost to the new one's,
// its caret sent to the end for next time) waits until GTK has told the move.
static void SelectAll(HWND c)
{
	GtkEditable *e = GTK_EDITABLE(c->widget);
	int length = gtk_entry_get_text_length(GTK_ENTRY(c->widget));

	if (gtk_editable_get_position(e) == 0)
		gtk_editable_select_region(e, length, 0);
	else
		gtk_editable_select_region(e, 0, length);
}

static gboolean OnFocusTold(gpointer widget)
{
	g_object_thaw_notify(G_OBJECT(widget));
	g_object_unref(widget);
	return G_SOURCE_REMOVE;
}

static void FocusControl(HWND c)
{
	HWND left = FocusedControl(c->owner);

	if (left == c || (left && left->kind != CONTROL_EDIT))
		left = nullptr;
	if (left) {
		g_object_freeze_notify(G_OBJECT(g_object_ref(left->widget)));
		g_idle_add_full(G_PRIORITY_LOW, OnFocusTold, left->widget, nullptr);
	}
	if (c->kind == CONTROL_EDIT)
		SelectAll(c);
	gtk_widget_grab_focus(c->widget);
	if (left)
		gtk_editable_set_position(GTK_EDITABLE(left->widget), -1);
}

static void MoveFocus(HWND d, bool back)
{
	std::vector<HWND> stops = TabStops(d);
	HWND current = FocusedControl(d);

	if (stops.empty())
		return;
	size_t at = 0;
	while (at < stops.size() && stops[at] != current)
		at++;
	size_t n = stops.size();
	at = at == n ? (back ? n - 1 : 0) : (back ? at + n - 1 : at + 1) % n;
	FocusControl(stops[at]);
}

static void Command(HWND d, int id)
{
	SendMessageA(d, WM_COMMAND, MAKELONG(id, BN_CLICKED), (LPARAM)ControlOf(d, id));
}

BOOL IsDialogMessageA(HWND dialog, MSG *msg)
{
	HWND d = WindowFromHandle(dialog);
	HWND target = WindowFromHandle(msg->hwnd);

	if (!d || !target || (target != d && target->owner != d))
		return FALSE;
	if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
		HWND focus = FocusedControl(d);
		switch (msg->wParam) {
		case VK_TAB:
			MoveFocus(d, KeyInfoOf(msg->lParam).shift);
			return TRUE;
		case VK_RETURN:
			Command(d, focus && focus->kind == CONTROL_BUTTON ? focus->id : d->defaultId);
			return TRUE;
		case VK_ESCAPE:
			Command(d, IDCANCEL);
			return TRUE;
		}
		return TRUE;
	}
	DispatchMessageA(msg);
	return TRUE;
}

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param)
{
	DialogTemplate t;

	if (!LoadDialogData(templateName, &t))
		return -1;
	HWND o = WindowFromHandle(owner);
	HWND d = CreateDialogWindow(t, o, proc);
	std::vector<HWND> stops = TabStops(d);
	HWND first = stops.empty() ? nullptr : stops[0];
	if (SendMessageA(d, WM_INITDIALOG, (WPARAM)first, param) && first)
		FocusControl(first);
	if (!d->dialogEnded && !gtk_widget_get_visible(d->top))
		gtk_widget_show(d->top);
	if (o)
		SetEnabled(o, false);
	// The owner's destruction takes the dialog too and ends the loop; the
	// record stays until here for the loop to read.
	d->heldByLoop = true;
	RunModalLoop(d, [d] { return d->dialogEnded || d->destroyed; });
	INT_PTR result = d->dialogResult;
	if (WindowFromHandle(o)) {
		SetEnabled(o, true);
		if (o->top)
			gtk_window_present(GTK_WINDOW(o->top));
	}
	DestroyWindow(d);
	delete d;
	return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
	HWND d = WindowFromHandle(dialog);

	if (!d || !d->dlgProc)
		return FALSE;
	d->dialogEnded = true;
	d->dialogResult = result;
	gtk_widget_hide(d->top);
	g_main_context_wakeup(nullptr);
	return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
	HWND c = ControlOf(dialog, id);

	if (!c)
		return FALSE;
	std::string utf8 = Utf8FromAnsi(text ? text : "", -1);
	if (c->kind == CONTROL_EDIT)
		gtk_entry_set_text(GTK_ENTRY(c->widget), utf8.c_str());
	else if (c->kind == CONTROL_STATIC)
		gtk_label_set_text(GTK_LABEL(c->widget), utf8.c_str());
	else
		gtk_button_set_label(GTK_BUTTON(c->widget), utf8.c_str());
	return TRUE;
}

// At most size - 1 characters and a terminator; the count of characters.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size)
{
	HWND c = ControlOf(dialog, id);

	if (!c || size <= 0 || !text)
		return 0;
	const char *utf8 = c->kind == CONTROL_EDIT ? gtk_entry_get_text(GTK_ENTRY(c->widget))
			 : c->kind == CONTROL_STATIC ? gtk_label_get_text(GTK_LABEL(c->widget))
			 : gtk_button_get_label(GTK_BUTTON(c->widget));
	std::string ansi = AnsiFromUtf8(utf8 ? utf8 : "");
	size_t count = std::min(ansi.size(), (size_t)size - 1);
	memcpy(text, ansi.data(), count);
	text[count] = 0;
	return (UINT)count;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
	HWND d = WindowFromHandle(dialog);

	if (!d)
		return FALSE;
	for (HWND c : d->controls)
		if (c->id >= first && c->id <= last && (c->kind == CONTROL_RADIO))
			gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c->widget), c->id == check);
	return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
	HWND c = ControlOf(dialog, id);

	if (!c || c->kind != CONTROL_RADIO)
		return BST_UNCHECKED;
	return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget)) ? BST_CHECKED : BST_UNCHECKED;
}
