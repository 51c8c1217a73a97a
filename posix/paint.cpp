// Painting and GDI text. WM_PAINT records, GTK draws: BeginPaint, TextOutA
// and EndPaint keep what the window procedure paints (the erase, the text runs
// with their font and place), and the client area's draw handler renders that
// with the widget's own cairo context, at its scale, when GTK draws a frame.
// So nothing is rasterised while a program handles a message, and text is as
// sharp as GTK's own. One text helper lays out text to measure and to draw:
// the program measures at 96 dpi, in its own pixels, and the record is drawn
// at the screen's font resolution, each run at its place mapped to the screen.
#include <pango/pangocairo.h>
#include <unordered_map>
#include "queue.h"
#include "scale.h"
#include "window.h"

// A text laid out once in its font: painting the same line or character
// again only draws it.
struct LaidText {
	PangoLayout *layout;
	int width, height;
};

struct HGDIOBJ__ {
	const char *description;	// Pango font description; null: the desktop's UI font
	TEXTMETRICA metrics;
	bool measured;
	PangoFontDescription *font;
	std::unordered_map<std::string, LaidText> laid;
};

struct HDC__ {
	HWND window;
	HFONT font;
};

static HGDIOBJ__ systemFont = { nullptr, {}, false, nullptr, {} };
static HGDIOBJ__ fixedFont = { "Monospace 10", {}, false, nullptr, {} };

static PangoFontDescription *FontDescription(HFONT font)
{
	gchar *name = nullptr;

	if (font->font)
		return font->font;
	if (!font->description)
		g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
	font->font = pango_font_description_from_string(font->description ? font->description : name ? name : "Sans 10");
	g_free(name);
	return font->font;
}

// The screen's font options, as GTK's own widgets take them, at a resolution.
static PangoContext *ContextAt(double dpi)
{
	PangoContext *context = gdk_pango_context_get();

	pango_cairo_context_set_resolution(context, dpi);
	return context;
}

// What the program measures: its fonts at 96 dpi, whatever the screen's.
static PangoContext *MeasureContext(void)
{
	static PangoContext *context = ContextAt(PROGRAM_DPI);
	return context;
}

// What the screen shows: the same fonts at its resolution, so that text
// grows with the desktop's font size as GTK's own does.
static PangoContext *DrawContext(void)
{
	static PangoContext *context = ContextAt(ScreenDpi());
	return context;
}

static PangoLayout *NewLayout(PangoContext *context, HFONT font, const char *utf8, int *width, int *height)
{
	PangoLayout *layout = pango_layout_new(context);

	pango_layout_set_font_description(layout, FontDescription(font));
	pango_layout_set_text(layout, utf8, -1);
	pango_layout_get_pixel_size(layout, width, height);
	return layout;
}

// Bounded, so that a stream of texts never drawn twice (the log under a flood
// of requests from everywhere) cannot make it grow: 256 holds every byte.
static const LaidText &TextLayout(HFONT font, const std::string &utf8)
{
	auto found = font->laid.find(utf8);

	if (found != font->laid.end())
		return found->second;
	if (font->laid.size() >= 256) {
		for (auto &entry : font->laid)
			g_object_unref(entry.second.layout);
		font->laid.clear();
	}
	LaidText text;
	text.layout = NewLayout(DrawContext(), font, utf8.c_str(), &text.width, &text.height);
	return font->laid[utf8] = text;
}

static int TextWidth(HFONT font, const char *utf8)
{
	int width, height;

	g_object_unref(NewLayout(MeasureContext(), font, utf8, &width, &height));
	return width;
}

// Cell metrics from measured glyphs: a monospace font's widest glyph is its cell.
static void Measure(HFONT font)
{
	PangoFontMetrics *m = pango_context_get_metrics(MeasureContext(), FontDescription(font), nullptr);
	TEXTMETRICA *tm = &font->metrics;
	char glyph[2] = { 0, 0 };

	*tm = TEXTMETRICA {};
	tm->tmAscent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
	tm->tmDescent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
	tm->tmHeight = tm->tmAscent + tm->tmDescent;
	tm->tmAveCharWidth = TextWidth(font, "x");
	for (glyph[0] = ' '; glyph[0] < 0x7f; glyph[0]++)
		tm->tmMaxCharWidth = std::max<LONG>(tm->tmMaxCharWidth, TextWidth(font, glyph));
	tm->tmWeight = 400;
	tm->tmFirstChar = 0x20;
	tm->tmLastChar = 0xff;
	tm->tmDefaultChar = '?';
	tm->tmBreakChar = ' ';
	pango_font_metrics_unref(m);
	font->measured = true;
}

HGDIOBJ GetStockObject(int object)
{
	switch (object) {
	case SYSTEM_FONT:
		return &systemFont;
	case SYSTEM_FIXED_FONT:
		return &fixedFont;
	}
	return nullptr;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
	if (!dc || (object != &systemFont && object != &fixedFont))
		return nullptr;
	HFONT old = dc->font;
	dc->font = object;
	return old;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA *tm)
{
	if (!dc)
		return FALSE;
	if (!dc->font->measured)
		Measure(dc->font);
	*tm = dc->font->metrics;
	return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count)
{
	if (!dc || count < 0)
		return FALSE;
	if (dc->window && dc->window->painting)
		dc->window->runs.push_back(TextRun { std::string(text, count), x, y, dc->font });
	return TRUE;
}

void InvalidateAll(HWND w)
{
	w->needsPaint = true;
	w->needsErase = true;
}

BOOL InvalidateRect(HWND window, const RECT *, BOOL erase)
{
	HWND w = WindowFromHandle(window);

	if (!w || !w->area)
		return FALSE;
	w->needsPaint = true;
	w->needsErase = w->needsErase || erase;
	return TRUE;
}

BOOL UpdateWindow(HWND window)
{
	HWND w = WindowFromHandle(window);

	if (!w)
		return FALSE;
	if (w->needsPaint)
		SendMessageA(w, WM_PAINT, 0, 0);
	return TRUE;
}

// COLOR_WINDOW + 1 and every other brush of the classes: the window colour.
static void Erase(cairo_t *cr)
{
	cairo_set_source_rgb(cr, 1, 1, 1);
	cairo_paint(cr);
}

static const LaidText &RunLayout(const TextRun &run)
{
	return TextLayout(run.font, Utf8FromAnsiVisible(run.text.data(), (int)run.text.size()));
}

PangoLayout *RunTextLayout(const TextRun &run)
{
	return RunLayout(run).layout;
}

// Text in black on an opaque white ground, the default DC colours.
static void DrawRun(cairo_t *cr, const TextRun &run, const LaidText &laid)
{
	int x = LogicalFromProgram(run.x), y = LogicalFromProgram(run.y);

	cairo_set_source_rgb(cr, 1, 1, 1);
	cairo_rectangle(cr, x, y, laid.width, laid.height);
	cairo_fill(cr);
	cairo_set_source_rgb(cr, 0, 0, 0);
	cairo_move_to(cr, x, y);
	pango_cairo_show_layout(cr, laid.layout);
}

// A paint that erases starts the record anew; one that does not paints over it.
HDC BeginPaint(HWND window, PAINTSTRUCT *ps)
{
	HWND w = WindowFromHandle(window);

	*ps = PAINTSTRUCT {};
	if (!w || !w->area)
		return nullptr;
	HDC dc = new HDC__ { w, &systemFont };
	if (w->needsErase)
		w->runs.clear();
	w->lastPaint = w->runs.size();
	w->needsPaint = w->needsErase = false;
	w->painting = true;
	ps->hdc = dc;
	SetRect(&ps->rcPaint, 0, 0, ClientWidth(w), ClientHeight(w));
	return dc;
}

// A run is one line of text in its font: a band across the window, twice
// the font's height, holds it whatever glyphs come from another font, and is
// found without laying the text out. On the screen, in GTK's pixels.
static GdkRectangle Band(HWND w, const TextRun &run)
{
	if (!run.font->measured)
		Measure(run.font);
	int top = LogicalFromProgram(run.y);
	int bottom = LogicalFromProgram(run.y + 2 * (int)run.font->metrics.tmHeight);
	return GdkRectangle { 0, top, gtk_widget_get_allocated_width(w->area), bottom - top };
}

// Each pixel of the client area follows from the runs that cover it, on the
// window colour: only where a run differs from the one shown at its place in
// the record can a pixel change. An answer that grows by a few characters is
// drawn again by those lines alone.
static void AddChanges(HWND w, const std::vector<TextRun> &before, const std::vector<TextRun> &after,
		       cairo_region_t *changed)
{
	auto add = [&](const TextRun &run) {
		GdkRectangle band = Band(w, run);
		cairo_region_union_rectangle(changed, &band);
	};
	for (size_t i = 0; i < std::max(before.size(), after.size()); i++) {
		if (i < before.size() && i < after.size() && before[i] == after[i])
			continue;
		if (i < before.size())
			add(before[i]);
		if (i < after.size())
			add(after[i]);
	}
}

BOOL EndPaint(HWND window, const PAINTSTRUCT *ps)
{
	HWND w = WindowFromHandle(window);

	delete ps->hdc;
	if (!w)
		return FALSE;
	w->painting = false;
	cairo_region_t *changed = cairo_region_create();
	AddChanges(w, w->shown, w->runs, changed);
	if (!cairo_region_is_empty(changed)) {
		w->shown = w->runs;
		w->showRequested = true;
		gtk_widget_queue_draw_region(w->area, changed);
		ClientTextChanged(w);
	}
	cairo_region_destroy(changed);
	return TRUE;
}

// GTK clips the drawing to what needs it; the runs outside are left alone.
void DrawPainting(HWND w, cairo_t *cr)
{
	GdkRectangle clip;

	Erase(cr);
	if (!gdk_cairo_get_clip_rectangle(cr, &clip))
		return;
	for (const TextRun &run : w->shown) {
		GdkRectangle band = Band(w, run);
		if (gdk_rectangle_intersect(&band, &clip, nullptr))
			DrawRun(cr, run, RunLayout(run));
	}
}

// Dialog base units of the system font, from the average width of the
// letters and the font's height, as the dialog manager takes them.
void DialogBaseUnits(int *x, int *y)
{
	HDC dc = GetDC(nullptr);
	TEXTMETRICA tm;

	GetTextMetricsA(dc, &tm);
	int width = TextWidth(&systemFont, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
	*x = (width / 26 + 1) / 2;
	*y = tm.tmHeight;
	ReleaseDC(nullptr, dc);
}

// A context for measuring: outside WM_PAINT nothing it draws is recorded.
HDC GetDC(HWND window)
{
	return new HDC__ { WindowFromHandle(window), &systemFont };
}

int ReleaseDC(HWND, HDC dc)
{
	if (!dc)
		return 0;
	delete dc;
	return 1;
}
