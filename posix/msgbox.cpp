// Message boxes and beeps. A box is a GTK dialog of ours, run by a nested
// loop of ours, so socket notifications and painting go on meanwhile.
#include "queue.h"
#include "window.h"

static std::vector<MessageBoxRecord *> openBoxes;	// innermost last

MessageBoxRecord *CurrentMessageBox(void)
{
	return openBoxes.empty() ? nullptr : openBoxes.back();
}

// A box goes with its owner, as an owned window does, and its loop ends.
void EndMessageBoxesOf(HWND owner)
{
	for (MessageBoxRecord *box : openBoxes)
		if (box->owner == owner && !box->done) {
			box->done = true;
			gtk_widget_hide(box->widget);
		}
}

static void OnResponse(GtkDialog *, gint, gpointer data)
{
	((MessageBoxRecord *)data)->done = true;
	g_main_context_wakeup(nullptr);
}

// The window whose top level owns the box: a control's dialog, or itself.
static HWND OwnerWindow(HWND owner)
{
	HWND w = WindowFromHandle(owner);

	return w && w->kind != CONTROL_NONE ? w->owner : w;
}

// The top-level window with the keyboard, held until the box has gone.
static GtkWidget *ActiveWindow(void)
{
	GList *tops = gtk_window_list_toplevels();
	GtkWidget *active = nullptr;

	for (GList *t = tops; t; t = t->next)
		if (gtk_window_is_active(GTK_WINDOW(t->data)))
			active = GTK_WIDGET(g_object_ref(t->data));
	g_list_free(tops);
	return active;
}

// As Windows activates the window that was active before the box, owner or
// not: without a window manager nobody else hands the keyboard back.
static void GiveKeyboardBack(GtkWidget *active)
{
	if (!active)
		return;
	if (gtk_widget_get_visible(active))
		gtk_window_present(GTK_WINDOW(active));
	g_object_unref(active);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
	HWND o = OwnerWindow(owner);

	// As on Windows, an owner that is no window (one destroyed meanwhile) gets no box.
	if (owner && !o)
		return 0;
	MessageBoxRecord box = { text ? text : "", caption ? caption : "Error", type, o, false, nullptr };
	GtkWindow *parent = o && o->top ? GTK_WINDOW(o->top) : nullptr;

	box.widget = gtk_dialog_new_with_buttons(Utf8FromAnsi(box.caption.c_str(), -1).c_str(), parent,
						 parent ? GTK_DIALOG_MODAL : (GtkDialogFlags)0, "OK", GTK_RESPONSE_OK, nullptr);
	SeparateInput(box.widget);
	gtk_window_set_resizable(GTK_WINDOW(box.widget), FALSE);
	SetCaption(box.widget, box.caption, true);
	DescribeTopLevel(box.widget, box.caption, true);
	GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
	gtk_container_set_border_width(GTK_CONTAINER(row), 12);
	if (type & MB_ICONERROR)
		gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG),
				   FALSE, FALSE, 0);
	gtk_box_pack_start(GTK_BOX(row), gtk_label_new(Utf8FromAnsi(box.text.c_str(), -1).c_str()), TRUE, TRUE, 0);
	gtk_widget_show_all(row);
	gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(box.widget))), row, TRUE, TRUE, 0);
	gtk_dialog_set_default_response(GTK_DIALOG(box.widget), GTK_RESPONSE_OK);
	g_signal_connect(box.widget, "response", G_CALLBACK(OnResponse), &box);
	TakeKeyboardWhenMapped(box.widget);
	bool wasEnabled = o && o->enabled;
	if (o)
		SetEnabled(o, false);
	GtkWidget *active = ActiveWindow();
	openBoxes.push_back(&box);
	gtk_widget_show(box.widget);
	gtk_window_present(GTK_WINDOW(box.widget));
	RunModalLoop(nullptr, [&box] { return box.done; });
	openBoxes.pop_back();
	gtk_widget_destroy(box.widget);
	GiveKeyboardBack(active);
	if (WindowFromHandle(o))
		SetEnabled(o, wasEnabled);
	return IDOK;
}

BOOL MessageBeep(UINT)
{
	if (GdkDisplay *display = gdk_display_get_default())
		gdk_display_beep(display);
	return TRUE;
}
