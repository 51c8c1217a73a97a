// Accessibility as Windows gives it to a Win32 program. GTK's widgets bring
// their own; this adds what Active Accessibility adds on Windows: a control
// without a caption is named by the static text before it, dialogs and boxes
// are named by their caption, and the client area of a main window exposes
// the text of its paint record, read-only, with text-changed events when a
// WM_PAINT changes it, and speaks what a change adds as a notification.
#include <gtk/gtk-a11y.h>
#include <algorithm>
#include <set>
#include "scale.h"
#include "window.h"

// One text row of the client area: its runs left to right, as drawn.
struct TextLine {
	std::vector<TextRun> runs;
	std::string utf8;	// the runs' glyphs, then a line feed
	glong length;		// in characters, the line feed included
};

struct ClientAccessible {
	GtkWidgetAccessible parent;
	std::vector<TextLine> *lines;	// what assistive technologies were last told
	std::string *name;
	gint64 announcedFrame;
	gint64 announcedAt;		// µs, monotonic
	guint pendingTick;
	guint pendingTimer;
	std::vector<TextLine> *noticed;	// the lines when the last notice was given
	AtkObject *notice;		// the last notice, the area's one child
	guint noticeTimer;
	gint64 changedSince;		// ms, the first change not yet noticed; 0 for none
	bool originKnown, watchingMoves;
	int originX, originY;		// the area on the screen, while known
};

// What a change of the client area added, as a notification: a screen
// reader speaks one when it shows, whoever has the focus, where it says
// nothing of a text change that no key of the user's caused.
struct Notice {
	AtkObject parent;
};

struct NoticeClass {
	AtkObjectClass parent;
};

struct ClientAccessibleClass {
	GtkWidgetAccessibleClass parent;
};

struct ClientArea {
	GtkDrawingArea parent;
};

struct ClientAreaClass {
	GtkDrawingAreaClass parent;
};

static void client_accessible_text_init(AtkTextIface *iface);
static void client_accessible_component_init(AtkComponentIface *iface);
G_DEFINE_TYPE_WITH_CODE(ClientAccessible, client_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
			G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, client_accessible_text_init)
			G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, client_accessible_component_init))
G_DEFINE_TYPE(ClientArea, client_area, GTK_TYPE_DRAWING_AREA)
G_DEFINE_TYPE(Notice, notice, ATK_TYPE_OBJECT)

static const char AccessibleKey[] = "win32-client-accessible";
static const char WindowKey[] = "win32-window";

static HWND WindowOfArea(GtkWidget *area)
{
	return area ? WindowFromHandle((HWND)g_object_get_data(G_OBJECT(area), WindowKey)) : nullptr;
}

static HWND WindowOf(AtkObject *object)
{
	return WindowOfArea(gtk_accessible_get_widget(GTK_ACCESSIBLE(object)));
}

// Reading order: rows top to bottom, runs left to right. A run painted over
// another at the same place hides it; a run of no text draws nothing.
static std::vector<TextLine> LinesOf(const std::vector<TextRun> &record)
{
	std::vector<TextRun> runs;
	std::vector<TextLine> lines;
	std::set<std::pair<int, int>> places;

	for (auto run = record.rbegin(); run != record.rend(); ++run)
		if (places.insert({ run->x, run->y }).second && !run->text.empty())
			runs.push_back(*run);
	std::stable_sort(runs.begin(), runs.end(), [](const TextRun &a, const TextRun &b) {
		return a.y != b.y ? a.y < b.y : a.x < b.x;
	});
	for (const TextRun &run : runs) {
		if (lines.empty() || lines.back().runs[0].y != run.y)
			lines.push_back(TextLine { {}, "", 1 });
		TextLine &line = lines.back();
		line.runs.push_back(run);
		line.utf8 += Utf8FromAnsiVisible(run.text.data(), (int)run.text.size());
		line.length += (glong)run.text.size();
	}
	for (TextLine &line : lines)
		line.utf8 += '\n';
	return lines;
}

static std::string WholeText(const std::vector<TextLine> &lines)
{
	std::string all;

	for (const TextLine &line : lines)
		all += line.utf8;
	return all;
}

static glong OffsetOfLine(const std::vector<TextLine> &lines, size_t index)
{
	glong offset = 0;

	for (size_t i = 0; i < index; i++)
		offset += lines[i].length;
	return offset;
}

// The line that holds a character offset, and where it starts; the line
// count past the end.
static size_t LineAt(const std::vector<TextLine> &lines, glong offset, glong *start)
{
	size_t i = 0;

	for (*start = 0; i < lines.size() && *start + lines[i].length <= offset; i++)
		*start += lines[i].length;
	return i;
}

// The lines to drop from the old text and to add from the new one, as the
// longest common run of unchanged lines leaves them: a log that scrolls by
// a line loses its first and gains its last, and says nothing of the rest.
// kept[i] tells whether old line i stays; added[j] whether new line j is new.
static void LineChanges(const std::vector<TextLine> &from, const std::vector<TextLine> &to,
			std::vector<bool> *kept, std::vector<bool> *added)
{
	size_t n = from.size(), m = to.size(), head = 0, tail = 0;

	while (head < n && head < m && from[head].utf8 == to[head].utf8)
		head++;
	while (tail < n - head && tail < m - head && from[n - 1 - tail].utf8 == to[m - 1 - tail].utf8)
		tail++;
	kept->assign(n, true);
	added->assign(m, false);
	size_t a = n - head - tail, b = m - head - tail;
	// Past a few hundred changed lines both ways, the changed block is taken whole.
	std::vector<unsigned> common(a * b <= 250000 ? (a + 1) * (b + 1) : 0, 0);
	auto at = [&](size_t i, size_t j) -> unsigned & { return common[i * (b + 1) + j]; };
	for (size_t i = a; !common.empty() && i-- > 0;)
		for (size_t j = b; j-- > 0;)
			at(i, j) = from[head + i].utf8 == to[head + j].utf8 ? at(i + 1, j + 1) + 1
										 : std::max(at(i + 1, j), at(i, j + 1));
	size_t i = 0, j = 0;
	while (i < a || j < b) {
		if (!common.empty() && i < a && j < b && from[head + i].utf8 == to[head + j].utf8) {
			i++, j++;
		} else if (j == b || (i < a && (common.empty() || at(i + 1, j) >= at(i, j + 1)))) {
			(*kept)[head + i++] = false;
		} else {
			(*added)[head + j++] = true;
		}
	}
}

// Removals first, from the bottom, so that each offset holds when it is
// told; then insertions from the top. The text that a client reads back
// while a signal is delivered is the text after that change.
static bool Announce(ClientAccessible *a, const std::vector<TextLine> &to)
{
	std::vector<TextLine> &shown = *a->lines;
	std::vector<bool> kept, added;

	LineChanges(shown, to, &kept, &added);
	bool changed = std::count(kept.begin(), kept.end(), false) || std::count(added.begin(), added.end(), true);
	for (size_t i = shown.size(); i-- > 0;)
		if (!kept[i]) {
			TextLine gone = shown[i];
			glong offset = OffsetOfLine(shown, i);
			shown.erase(shown.begin() + (long)i);
			g_signal_emit_by_name(a, "text-remove", (gint)offset, (gint)gone.length, gone.utf8.c_str());
		}
	for (size_t j = 0; j < to.size(); j++)
		if (added[j]) {
			shown.insert(shown.begin() + (long)j, to[j]);
			g_signal_emit_by_name(a, "text-insert", (gint)OffsetOfLine(shown, j), (gint)to[j].length,
					      to[j].utf8.c_str());
		}
	shown = to;	// the same text; the kept lines take their new places
	return changed;
}

static AtkObject *NewNotice(AtkObject *area, const std::string &text)
{
	AtkObject *notice = ATK_OBJECT(g_object_new(notice_get_type(), nullptr));

	atk_object_set_role(notice, ATK_ROLE_NOTIFICATION);
	atk_object_set_name(notice, text.c_str());
	atk_object_set_parent(notice, area);
	return notice;
}

// The new notice takes the old one's place as the area's child; the old one
// is gone, so that a reader still behind drops it rather than speak it late.
static void ShowNotice(ClientAccessible *a, AtkObject *notice)
{
	AtkObject *old = a->notice;

	a->notice = notice;
	if (old) {
		g_signal_emit_by_name(a, "children-changed::remove", 0, old);
		atk_object_set_parent(old, nullptr);
		atk_object_notify_state_change(old, ATK_STATE_DEFUNCT, TRUE);
		g_object_unref(old);
	}
	g_signal_emit_by_name(a, "children-changed::add", 0, notice);
	atk_object_notify_state_change(notice, ATK_STATE_SHOWING, TRUE);
}

// The lines added since the last notice, spoken while the window is the
// active one, as a screen reader speaks a live region of the foreground.
static void GiveNotice(ClientAccessible *a)
{
	std::vector<bool> kept, added;
	std::string said;

	LineChanges(*a->noticed, *a->lines, &kept, &added);
	for (size_t j = 0; j < added.size(); j++)
		if (added[j])
			said += (*a->lines)[j].utf8;
	*a->noticed = *a->lines;
	a->changedSince = 0;
	GtkWidget *area = gtk_accessible_get_widget(GTK_ACCESSIBLE(a));
	GtkWidget *top = area ? gtk_widget_get_toplevel(area) : nullptr;
	if (said.empty() || !GTK_IS_WINDOW(top) || !gtk_window_is_active(GTK_WINDOW(top)))
		return;
	said.pop_back();
	ShowNotice(a, NewNotice(ATK_OBJECT(a), said));
}

static gboolean OnNoticeDue(gpointer data)
{
	ClientAccessible *a = (ClientAccessible *)data;

	a->noticeTimer = 0;
	GiveNotice(a);
	return G_SOURCE_REMOVE;
}

// A notice waits until the area has held still for a moment, so that an
// answer that comes in pieces is spoken whole, but no longer than a second
// after the change it follows, so that a flood is spoken as a notice a
// second of the lines then shown rather than queued up change by change.
static void NoticeLater(ClientAccessible *a)
{
	const gint64 quiet = 250, most = 1000;
	gint64 now = g_get_monotonic_time() / 1000;

	if (a->noticeTimer)
		g_source_remove(a->noticeTimer);
	if (!a->changedSince)
		a->changedSince = now;
	gint64 due = std::min(now + quiet, a->changedSince + most);
	a->noticeTimer = g_timeout_add((guint)std::max<gint64>(due - now, 0), OnNoticeDue, a);
}

static void AnnounceRecord(ClientAccessible *a, GdkFrameClock *clock)
{
	HWND w = WindowOf(ATK_OBJECT(a));

	a->announcedFrame = clock ? gdk_frame_clock_get_frame_counter(clock) : -1;
	a->announcedAt = g_get_monotonic_time();
	if (Announce(a, LinesOf(w ? w->shown : std::vector<TextRun> {})))
		NoticeLater(a);
}

static gboolean OnNextFrame(GtkWidget *, GdkFrameClock *clock, gpointer data)
{
	ClientAccessible *a = (ClientAccessible *)data;

	a->pendingTick = 0;
	AnnounceRecord(a, clock);
	return G_SOURCE_REMOVE;
}

static gboolean OnAnnounceDue(gpointer data)
{
	ClientAccessible *a = (ClientAccessible *)data;
	GtkWidget *area = gtk_accessible_get_widget(GTK_ACCESSIBLE(a));

	a->pendingTimer = 0;
	AnnounceRecord(a, area ? gtk_widget_get_frame_clock(area) : nullptr);
	return G_SOURCE_REMOVE;
}

// At most one announcement a frame, and a tenth of a second apart: a change
// that comes sooner waits, and the announcement takes all that came. A
// screen reader keeps up so with a window that changes all the time, where
// ten announcements a frame's worth of lines each would leave it minutes
// behind. Nothing is done until an assistive technology has asked for the area.
void ClientTextChanged(HWND w)
{
	const gint64 gap = 100000;
	auto *a = (ClientAccessible *)g_object_get_data(G_OBJECT(w->area), AccessibleKey);

	if (!a || a->pendingTick || a->pendingTimer)
		return;
	gint64 wait = a->announcedAt + gap - g_get_monotonic_time();
	if (wait > 0) {
		a->pendingTimer = g_timeout_add((guint)(wait / 1000 + 1), OnAnnounceDue, a);
		return;
	}
	GdkFrameClock *clock = gtk_widget_get_frame_clock(w->area);
	if (clock && gdk_frame_clock_get_frame_counter(clock) == a->announcedFrame)
		a->pendingTick = gtk_widget_add_tick_callback(w->area, OnNextFrame, a, nullptr);
	else
		AnnounceRecord(a, clock);
}

GtkWidget *NewClientArea(HWND w)
{
	GtkWidget *area = GTK_WIDGET(g_object_new(client_area_get_type(), nullptr));

	g_object_set_data(G_OBJECT(area), WindowKey, w);
	gtk_widget_set_can_focus(area, TRUE);
	return area;
}

static void client_accessible_initialize(AtkObject *object, gpointer data)
{
	ClientAccessible *a = (ClientAccessible *)object;
	HWND w = WindowOfArea(GTK_WIDGET(data));

	ATK_OBJECT_CLASS(client_accessible_parent_class)->initialize(object, data);
	atk_object_set_role(object, ATK_ROLE_TEXT);
	*a->lines = LinesOf(w ? w->shown : std::vector<TextRun> {});
	*a->noticed = *a->lines;
	g_object_set_data(G_OBJECT(data), AccessibleKey, a);
}

// The window's title, as Windows names a window's client by its window.
static const gchar *client_accessible_get_name(AtkObject *object)
{
	ClientAccessible *a = (ClientAccessible *)object;
	HWND w = WindowOf(object);

	if (const gchar *name = ATK_OBJECT_CLASS(client_accessible_parent_class)->get_name(object))
		return name;
	*a->name = w ? Utf8FromAnsi(w->text.c_str(), -1) : "";
	return a->name->c_str();
}

static AtkStateSet *client_accessible_ref_state_set(AtkObject *object)
{
	AtkStateSet *states = ATK_OBJECT_CLASS(client_accessible_parent_class)->ref_state_set(object);

	atk_state_set_add_state(states, ATK_STATE_READ_ONLY);
	atk_state_set_add_state(states, ATK_STATE_MULTI_LINE);
	atk_state_set_remove_state(states, ATK_STATE_EDITABLE);
	return states;
}

static void client_accessible_finalize(GObject *object)
{
	ClientAccessible *a = (ClientAccessible *)object;

	delete a->lines;
	delete a->name;
	delete a->noticed;
	if (a->noticeTimer)
		g_source_remove(a->noticeTimer);
	if (a->pendingTimer)
		g_source_remove(a->pendingTimer);
	if (a->notice)
		g_object_unref(a->notice);
	G_OBJECT_CLASS(client_accessible_parent_class)->finalize(object);
}

static void client_accessible_init(ClientAccessible *a)
{
	a->lines = new std::vector<TextLine>;
	a->name = new std::string;
	a->announcedFrame = -1;
	a->announcedAt = 0;
	a->pendingTick = 0;
	a->pendingTimer = 0;
	a->noticed = new std::vector<TextLine>;
	a->notice = nullptr;
	a->noticeTimer = 0;
	a->changedSince = 0;
	a->originKnown = a->watchingMoves = false;
}

static gint client_accessible_get_n_children(AtkObject *object)
{
	return ((ClientAccessible *)object)->notice ? 1 : 0;
}

static AtkObject *client_accessible_ref_child(AtkObject *object, gint i)
{
	AtkObject *notice = ((ClientAccessible *)object)->notice;

	return i == 0 && notice ? ATK_OBJECT(g_object_ref(notice)) : nullptr;
}

static void client_accessible_class_init(ClientAccessibleClass *c)
{
	ATK_OBJECT_CLASS(c)->initialize = client_accessible_initialize;
	ATK_OBJECT_CLASS(c)->get_name = client_accessible_get_name;
	ATK_OBJECT_CLASS(c)->ref_state_set = client_accessible_ref_state_set;
	ATK_OBJECT_CLASS(c)->get_n_children = client_accessible_get_n_children;
	ATK_OBJECT_CLASS(c)->ref_child = client_accessible_ref_child;
	G_OBJECT_CLASS(c)->finalize = client_accessible_finalize;
}

// Shown while it is the area's child, gone once another takes its place.
static AtkStateSet *notice_ref_state_set(AtkObject *object)
{
	AtkStateSet *states = ATK_OBJECT_CLASS(notice_parent_class)->ref_state_set(object);

	atk_state_set_add_state(states, atk_object_get_parent(object) ? ATK_STATE_SHOWING : ATK_STATE_DEFUNCT);
	return states;
}

static gint notice_get_index_in_parent(AtkObject *object)
{
	return atk_object_get_parent(object) ? 0 : -1;
}

static void notice_init(Notice *)
{
}

static void notice_class_init(NoticeClass *c)
{
	ATK_OBJECT_CLASS(c)->ref_state_set = notice_ref_state_set;
	ATK_OBJECT_CLASS(c)->get_index_in_parent = notice_get_index_in_parent;
}

static void client_area_init(ClientArea *)
{
}

static void client_area_class_init(ClientAreaClass *c)
{
	gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(c), client_accessible_get_type());
}

static const std::vector<TextLine> &LinesOfText(AtkText *text)
{
	return *((ClientAccessible *)text)->lines;
}

static glong CharacterCount(const std::vector<TextLine> &lines)
{
	return OffsetOfLine(lines, lines.size());
}

static gchar *client_text_get_text(AtkText *text, gint start, gint end)
{
	const std::vector<TextLine> &lines = LinesOfText(text);
	glong count = CharacterCount(lines);

	if (end < 0 || end > count)
		end = (gint)count;
	start = std::clamp<gint>(start, 0, end);
	return g_utf8_substring(WholeText(lines).c_str(), start, end);
}

static gint client_text_get_character_count(AtkText *text)
{
	return (gint)CharacterCount(LinesOfText(text));
}

static gunichar client_text_get_character_at_offset(AtkText *text, gint offset)
{
	const std::vector<TextLine> &lines = LinesOfText(text);

	if (offset < 0 || offset >= CharacterCount(lines))
		return 0;
	std::string all = WholeText(lines);
	return g_utf8_get_char(g_utf8_offset_to_pointer(all.c_str(), offset));
}

// A word runs to the start of the next one, its trailing blanks with it.
static void WordAt(const std::string &all, glong count, glong offset, gint *start, gint *end)
{
	auto blank = [&](glong i) { return g_unichar_isspace(g_utf8_get_char(g_utf8_offset_to_pointer(all.c_str(), i))); };
	glong s = offset, e = offset;

	while (s > 0 && !blank(s - 1))
		s--;
	while (e < count && !blank(e))
		e++;
	while (e < count && blank(e))
		e++;
	*start = (gint)s;
	*end = (gint)e;
}

// Characters, words, and lines for every larger unit: a row of the client
// area is as much as a sentence or a paragraph of it.
static gchar *client_text_get_string_at_offset(AtkText *text, gint offset, AtkTextGranularity granularity,
					       gint *start, gint *end)
{
	const std::vector<TextLine> &lines = LinesOfText(text);
	glong count = CharacterCount(lines), lineStart;

	*start = *end = 0;
	if (offset < 0 || offset > count || lines.empty())
		return g_strdup("");
	offset = std::min<gint>(offset, (gint)count - 1);
	if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
		*start = offset;
		*end = offset + 1;
	} else if (granularity == ATK_TEXT_GRANULARITY_WORD) {
		WordAt(WholeText(lines), count, offset, start, end);
	} else {
		size_t i = LineAt(lines, offset, &lineStart);
		*start = (gint)lineStart;
		*end = (gint)(lineStart + lines[i].length);
	}
	return client_text_get_text(text, *start, *end);
}

static gchar *client_text_get_text_at_offset(AtkText *text, gint offset, AtkTextBoundary boundary, gint *start,
					     gint *end)
{
	AtkTextGranularity granularity = boundary == ATK_TEXT_BOUNDARY_CHAR ? ATK_TEXT_GRANULARITY_CHAR
				       : boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END
					       ? ATK_TEXT_GRANULARITY_WORD
					       : ATK_TEXT_GRANULARITY_LINE;
	return client_text_get_string_at_offset(text, offset, granularity, start, end);
}

// Where a character is drawn, from the layout that the draw handler draws
// its run with: in the client area's pixels. The line feed is an empty box
// after the row's last glyph.
static bool CharacterBox(const std::vector<TextLine> &lines, gint offset, GdkRectangle *box)
{
	glong lineStart;
	size_t i = LineAt(lines, offset, &lineStart);

	if (offset < 0 || i == lines.size())
		return false;
	glong index = offset - lineStart;
	const std::vector<TextRun> &runs = lines[i].runs;
	size_t r = 0;
	while (r + 1 < runs.size() && index >= (glong)runs[r].text.size())
		index -= (glong)runs[r++].text.size();
	const TextRun &run = runs[r];
	std::string utf8 = Utf8FromAnsiVisible(run.text.data(), (int)run.text.size());
	PangoRectangle pos;
	pango_layout_index_to_pos(RunTextLayout(run),
				  (int)(g_utf8_offset_to_pointer(utf8.c_str(), std::min<glong>(index, (glong)run.text.size())) - utf8.c_str()),
				  &pos);
	// The run's place is in the program's pixels, the layout in the screen's.
	*box = GdkRectangle { LogicalFromProgram(run.x) + PANGO_PIXELS(pos.x), LogicalFromProgram(run.y) + PANGO_PIXELS(pos.y),
			      PANGO_PIXELS(pos.width), PANGO_PIXELS(pos.height) };
	if (index >= (glong)run.text.size())
		box->width = 0;
	return true;
}

static gboolean OnWindowMoved(GtkWidget *, GdkEvent *, gpointer a)
{
	((ClientAccessible *)a)->originKnown = false;
	return FALSE;
}

static void OnAreaPlaced(GtkWidget *, GdkRectangle *, gpointer a)
{
	((ClientAccessible *)a)->originKnown = false;
}

// Where the area is on the screen, kept until its window moves or it takes
// another place in it: the X server's answer costs a round trip, which a
// screen reader would make for each character that it reads while the
// program, which answers it in its one thread, waits.
static void ScreenOrigin(ClientAccessible *a, GtkWidget *area, int *x, int *y)
{
	if (!a->watchingMoves) {
		g_signal_connect_object(gtk_widget_get_toplevel(area), "configure-event", G_CALLBACK(OnWindowMoved), a,
					(GConnectFlags)0);
		g_signal_connect_object(area, "size-allocate", G_CALLBACK(OnAreaPlaced), a, (GConnectFlags)0);
		a->watchingMoves = true;
	}
	if (!a->originKnown)
		gdk_window_get_origin(gtk_widget_get_window(area), &a->originX, &a->originY);
	a->originKnown = true;
	*x = a->originX;
	*y = a->originY;
}

// The area's top left corner in the coordinates asked for.
static void AreaOrigin(AtkObject *object, GtkWidget *area, AtkCoordType coords, int *x, int *y)
{
	if (coords == ATK_XY_SCREEN)
		ScreenOrigin((ClientAccessible *)object, area, x, y);
	else
		gtk_widget_translate_coordinates(area, coords == ATK_XY_WINDOW ? gtk_widget_get_toplevel(area)
									: gtk_widget_get_parent(area), 0, 0, x, y);
}

static void client_text_get_character_extents(AtkText *text, gint offset, gint *x, gint *y, gint *width,
					      gint *height, AtkCoordType coords)
{
	GtkWidget *area = gtk_accessible_get_widget(GTK_ACCESSIBLE(text));
	GdkRectangle box;
	int ox = 0, oy = 0;

	*x = *y = *width = *height = -1;
	if (!area || !gtk_widget_get_realized(area) || !CharacterBox(LinesOfText(text), offset, &box))
		return;
	AreaOrigin(ATK_OBJECT(text), area, coords, &ox, &oy);
	*x = ox + box.x;
	*y = oy + box.y;
	*width = box.width;
	*height = box.height;
}

// As GTK gives a widget's place, without its two round trips to the server.
static void client_component_get_extents(AtkComponent *component, gint *x, gint *y, gint *width, gint *height,
					 AtkCoordType coords)
{
	GtkWidget *area = gtk_accessible_get_widget(GTK_ACCESSIBLE(component));

	if (!area)
		return;
	*width = gtk_widget_get_allocated_width(area);
	*height = gtk_widget_get_allocated_height(area);
	*x = *y = G_MININT;
	if (gtk_widget_get_mapped(area))
		AreaOrigin(ATK_OBJECT(component), area, coords, x, y);
}

static void client_accessible_component_init(AtkComponentIface *iface)
{
	iface->get_extents = client_component_get_extents;
}

static void client_accessible_text_init(AtkTextIface *iface)
{
	iface->get_text = client_text_get_text;
	iface->get_character_count = client_text_get_character_count;
	iface->get_character_at_offset = client_text_get_character_at_offset;
	iface->get_string_at_offset = client_text_get_string_at_offset;
	iface->get_text_at_offset = client_text_get_text_at_offset;
	iface->get_character_extents = client_text_get_character_extents;
}

// What Active Accessibility names a caption-less control by: the static text
// before it in the dialog, its mnemonic marks taken out. Walking back stops
// at a control that starts a group or takes the Tab key.
static HWND LabelOf(HWND d, size_t index)
{
	for (size_t i = index; i-- > 0;) {
		HWND c = d->controls[i];
		if (c->kind == CONTROL_STATIC)
			return c;
		if (c->style & (WS_GROUP | WS_TABSTOP))
			return nullptr;
	}
	return nullptr;
}

static std::string WithoutMnemonic(const char *utf8)
{
	std::string s;

	for (const char *p = utf8; *p; p++)
		if (*p != '&' || p[1] == '&')
			s += *p == '&' ? *++p : *p;
	return s;
}

void DescribeTopLevel(GtkWidget *top, const std::string &ansiCaption, bool alert)
{
	AtkObject *object = gtk_widget_get_accessible(top);

	atk_object_set_name(object, Utf8FromAnsi(ansiCaption.c_str(), -1).c_str());
	atk_object_set_role(object, alert ? ATK_ROLE_ALERT : ATK_ROLE_DIALOG);
}

void NameDialogControls(HWND d)
{
	DescribeTopLevel(d->top, d->text, false);
	for (size_t i = 0; i < d->controls.size(); i++) {
		HWND c = d->controls[i], label = c->kind == CONTROL_EDIT ? LabelOf(d, i) : nullptr;
		if (!label)
			continue;
		AtkObject *field = gtk_widget_get_accessible(c->widget), *text = gtk_widget_get_accessible(label->widget);
		atk_object_set_name(field, WithoutMnemonic(gtk_label_get_text(GTK_LABEL(label->widget))).c_str());
		atk_object_add_relationship(field, ATK_RELATION_LABELLED_BY, text);
		atk_object_add_relationship(text, ATK_RELATION_LABEL_FOR, field);
	}
}
