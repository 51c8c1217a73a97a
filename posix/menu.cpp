// Menus and accelerator tables from the resources. A class menu becomes a
// GTK menu bar whose items post WM_COMMAND; an accelerator table turns key
// and character messages into WM_COMMAND with 1 in the high word.
#include "queue.h"
#include "resource.h"
#include "window.h"

struct HACCEL__ {
	std::vector<AccelEntry> entries;
};

static void OnMenuItem(GtkMenuItem *item, gpointer data)
{
	HWND w = WindowFromHandle((HWND)data);
	UINT id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "win32-id"));

	if (w && w->enabled)
		PostMessageA(w, WM_COMMAND, id, 0);
}

static GtkWidget *MenuItem(const MenuItemData &data, HWND window)
{
	GtkWidget *item = gtk_menu_item_new_with_mnemonic(GtkMnemonic(data.text).c_str());

	if (data.popup) {
		GtkWidget *menu = gtk_menu_new();
		for (const MenuItemData &child : data.items)
			gtk_menu_shell_append(GTK_MENU_SHELL(menu), MenuItem(child, window));
		gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
	} else {
		g_object_set_data(G_OBJECT(item), "win32-id", GUINT_TO_POINTER(data.id));
		g_signal_connect(item, "activate", G_CALLBACK(OnMenuItem), window);
	}
	return item;
}

GtkWidget *BuildMenuBar(const char *menuName, HWND window)
{
	MenuItemData menu;

	if (!LoadMenuData(menuName, &menu))
		return nullptr;
	GtkWidget *bar = gtk_menu_bar_new();
	for (const MenuItemData &item : menu.items)
		gtk_menu_shell_append(GTK_MENU_SHELL(bar), MenuItem(item, window));
	return bar;
}

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name)
{
	std::vector<AccelEntry> entries;

	// A table lives as long as the process, as resources do.
	return LoadAccelData(name, &entries) ? new HACCEL__ { entries } : nullptr;
}

// Virtual-key entries match key presses with their modifiers; the others
// match typed characters, those with FALT only when typed with Alt.
static bool Matches(const AccelEntry &e, const MSG *msg)
{
	KeyInfo key = KeyInfoOf(msg->lParam);

	if (e.flags & FVIRTKEY)
		return (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && e.key == msg->wParam &&
		       !!(e.flags & FSHIFT) == key.shift && !!(e.flags & FCONTROL) == key.control &&
		       !!(e.flags & FALT) == key.alt;
	if (msg->message == WM_CHAR)
		return !(e.flags & FALT) && e.key == msg->wParam;
	return msg->message == WM_SYSCHAR && (e.flags & FALT) && e.key == msg->wParam;
}

int TranslateAcceleratorA(HWND window, HACCEL table, MSG *msg)
{
	HWND w = WindowFromHandle(window);

	if (!table || !w || !w->enabled)
		return 0;
	for (const AccelEntry &e : table->entries)
		if (Matches(e, msg)) {
			SendMessageA(w, WM_COMMAND, MAKELONG(e.command, 1), 0);
			return 1;
		}
	return 0;
}

// The class icon: the group's images as GTK window icons.
HICON LoadIconA(HINSTANCE, LPCSTR name)
{
	std::vector<IconImage> images;
	GList *pixbufs = nullptr;

	if (!name || IS_INTRESOURCE(name) || !LoadIconData(name, &images))
		return nullptr;
	for (const IconImage &image : images) {
		GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
		if (gdk_pixbuf_loader_write(loader, image.ico.data(), image.ico.size(), nullptr) &&
		    gdk_pixbuf_loader_close(loader, nullptr))
			pixbufs = g_list_append(pixbufs, g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader)));
		else
			gdk_pixbuf_loader_close(loader, nullptr);
		g_object_unref(loader);
	}
	return (HICON)pixbufs;
}

void SetWindowIcon(HWND window, HICON icon)
{
	if (icon && window->top)
		gtk_window_set_icon_list(GTK_WINDOW(window->top), (GList *)icon);
}
