// Keys as a screen reader sees them. A reader may take a key for itself (Orca
// takes its own commands), so the AT-SPI registry is asked about each key
// before the program sees it. GTK's accessibility bridge asks with a blocking
// call, in a main loop of its own that runs nothing else of the program's: a
// busy reader would hold the program's one thread, its sockets and timers
// included, for as long as it takes to decide. On Windows a reader's keyboard
// hook holds the key, never the program; so here the key waits for the
// answer, the events behind it wait in order, and the program goes on.
#include <deque>
#include "window.h"

static GDBusConnection *registry;	// the accessibility bus
static std::deque<GdkEvent *> held;	// a key being asked about, and the events after it
static bool asking;

static const int READER_MS = 500;	// as long as GTK's bridge waits for a reader

static bool IsKey(const GdkEvent *event)
{
	return event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE;
}

// The key as the bridge describes it: its text when it types a graphic
// character or goes with Control, else the key's name.
static GVariant *DeviceEvent(const GdkEventKey *key)
{
	const char *name = gdk_keyval_name(key->keyval);
	const char *text = key->string && key->string[0] &&
			   (key->state & GDK_CONTROL_MASK || g_unichar_isgraph(g_utf8_get_char(key->string)))
		? key->string : name ? name : "";

	return g_variant_new("((uinnisb))", (guint32)(key->type == GDK_KEY_PRESS ? 0 : 1), (gint32)key->keyval,
			     (gint16)key->hardware_keycode, (gint16)(key->state & 0xFFFF), (gint32)key->time, text,
			     (gboolean)g_unichar_isprint(g_utf8_get_char_validated(text, -1)));
}

static gboolean OnPassDue(gpointer);

// The event may open a modal loop; the events behind it are passed from there.
static void PassFront(void)
{
	GdkEvent *event = held.front();

	held.pop_front();
	if (!held.empty())
		g_idle_add(OnPassDue, nullptr);
	gtk_main_do_event(event);
	gdk_event_free(event);
}

static void PassHeld(void);

static void OnAnswer(GObject *bus, GAsyncResult *result, gpointer)
{
	GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
	gboolean taken = FALSE;

	if (reply) {
		g_variant_get(reply, "(b)", &taken);
		g_variant_unref(reply);
	}
	asking = false;
	if (taken) {
		gdk_event_free(held.front());
		held.pop_front();
	} else {
		PassFront();
	}
	PassHeld();
}

static void Ask(const GdkEvent *key)
{
	asking = true;
	g_dbus_connection_call(registry, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry/deviceeventcontroller",
			       "org.a11y.atspi.DeviceEventController", "NotifyListenersSync", DeviceEvent(&key->key),
			       G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, READER_MS, nullptr, OnAnswer,
			       nullptr);
}

static gboolean OnPassDue(gpointer)
{
	PassHeld();
	return G_SOURCE_REMOVE;
}

// Hands GTK the held events up to the next key, which is asked about.
static void PassHeld(void)
{
	while (!held.empty() && !asking) {
		if (IsKey(held.front())) {
			Ask(held.front());
			return;
		}
		PassFront();
	}
}

static void OnEvent(GdkEvent *event, gpointer)
{
	if (held.empty() && !IsKey(event)) {
		gtk_main_do_event(event);
		return;
	}
	held.push_back(gdk_event_copy(event));
	PassHeld();
}

// GTK calls a key listener of ATK's in the middle of its own handling of the
// key; the bridge's would block there, so none is let in.
static guint TakeNoKeyListener(AtkKeySnoopFunc, gpointer)
{
	return 0;
}

static void RemoveNoKeyListener(guint)
{
}

static GDBusConnection *Join(const char *busAddress)
{
	return g_dbus_connection_new_for_address_sync(busAddress,
		(GDBusConnectionFlags)(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
				       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION), nullptr, nullptr, nullptr);
}

void AskReaderAboutKeys(const char *busAddress)
{
	registry = Join(busAddress);
	if (!registry)
		return;
	AtkUtilClass *util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
	guint last = util->add_key_event_listener(nullptr, nullptr);
	for (guint id = 1; id <= last; id++)
		util->remove_key_event_listener(id);
	util->add_key_event_listener = TakeNoKeyListener;
	util->remove_key_event_listener = RemoveNoKeyListener;
	gdk_event_handler_set(OnEvent, nullptr, nullptr);
}

// The accessibility bus that the bridge joined, as the session bus tells it.
void StartReaderKeys(void)
{
	char *session = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
	GDBusConnection *bus = session ? Join(session) : nullptr;
	GVariant *reply = bus ? g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
		"GetAddress", nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr,
		nullptr) : nullptr;

	if (reply) {
		const char *address;
		g_variant_get(reply, "(&s)", &address);
		AskReaderAboutKeys(address);
		g_variant_unref(reply);
	}
	if (bus) {
		g_dbus_connection_close_sync(bus, nullptr, nullptr);
		g_object_unref(bus);
	}
	g_free(session);
}
