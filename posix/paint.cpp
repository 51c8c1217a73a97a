// Painting and GDI text. A window's client area is a back buffer: BeginPaint
// erases it with the class brush, TextOutA draws into it with Pango, and
// EndPaint has GTK show it. One text helper measures and draws.
#include <pango/pangocairo.h>
#include <unordered_map>
#include "queue.h"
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
	cairo_t *cr;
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

// Every back buffer is an image surface of the same kind: one context serves.
static PangoContext *TextContext(cairo_t *cr)
{
	static PangoContext *context;

	if (!context) {
		context = pango_font_map_create_context(pango_cairo_font_map_get_default());
		pango_cairo_update_context(cr, context);
	}
	return context;
}

// Bounded, so that a stream of texts never drawn twice (the log under a flood
// of requests from everywhere) cannot make it grow: 256 holds every byte.
static const LaidText &TextLayout(cairo_t *cr, HFONT font, const std::string &utf8)
{
	auto found = font->laid.find(utf8);

	if (found != font->laid.end())
		return found->second;
	if (font->laid.size() >= 256) {
		for (auto &entry : font->laid)
			g_object_unref(entry.second.layout);
		font->laid.clear();
	}
	LaidText text = { pango_layout_new(TextContext(cr)), 0, 0 };
	pango_layout_set_font_description(text.layout, FontDescription(font));
	pango_layout_set_text(text.layout, utf8.c_str(), -1);
	pango_layout_get_pixel_size(text.layout, &text.width, &text.height);
	return font->laid[utf8] = text;
}

static int TextWidth(cairo_t *cr, HFONT font, const char *utf8)
{
	return TextLayout(cr, font, utf8).width;
}

// Cell metrics from measured glyphs: a monospace font's widest glyph is its cell.
static void Measure(cairo_t *cr, HFONT font)
{
	PangoFontMetrics *m = pango_context_get_metrics(TextContext(cr), FontDescription(font), nullptr);
	TEXTMETRICA *tm = &font->metrics;
	char glyph[2] = { 0, 0 };

	*tm = TEXTMETRICA {};
	tm->tmAscent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
	tm->tmDescent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
	tm->tmHeight = tm->tmAscent + tm->tmDescent;
	tm->tmAveCharWidth = TextWidth(cr, font, "x");
	for (glyph[0] = ' '; glyph[0] < 0x7f; glyph[0]++)
		tm->tmMaxCharWidth = std::max<LONG>(tm->tmMaxCharWidth, TextWidth(cr, font, glyph));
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
		Measure(dc->cr, dc->font);
	*tm = dc->font->metrics;
	return TRUE;
}

// Text in black on an opaque white ground, the default DC colours.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count)
{
	if (!dc || count < 0)
		return FALSE;
	const LaidText &laid = TextLayout(dc->cr, dc->font, Utf8FromAnsiVisible(text, count));

	cairo_set_source_rgb(dc->cr, 1, 1, 1);
	cairo_rectangle(dc->cr, x, y, laid.width, laid.height);
	cairo_fill(dc->cr);
	cairo_set_source_rgb(dc->cr, 0, 0, 0);
	cairo_move_to(dc->cr, x, y);
	pango_cairo_show_layout(dc->cr, laid.layout);
	if (dc->window && dc->window->painting)
		dc->window->runs.push_back(TextRun { std::string(text, count), x, y, dc->font });
	return TRUE;
}

void InvalidateAll(HWND w)
{
	w->needsPaint = true;
	w->needsErase = true;
	g_main_context_wakeup(nullptr);
}

BOOL InvalidateRect(HWND window, const RECT *, BOOL erase)
{
	HWND w = WindowFromHandle(window);

	if (!w || !w->area)
		return FALSE;
	w->needsPaint = true;
	w->needsErase = w->needsErase || erase;
	g_main_context_wakeup(nullptr);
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

// The back buffer at the client's size; a new size starts a new buffer.
static cairo_surface_t *BackBuffer(HWND w)
{
	int width = ClientWidth(w), height = ClientHeight(w);

	if (w->buffer && (cairo_image_surface_get_width(w->buffer) != width ||
			  cairo_image_surface_get_height(w->buffer) != height))
		DropBackBuffer(w);
	if (!w->buffer) {
		w->buffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
		w->needsErase = true;
	}
	return w->buffer;
}

void DropBackBuffer(HWND w)
{
	if (w->buffer)
		cairo_surface_destroy(w->buffer);
	w->buffer = nullptr;
}

// COLOR_WINDOW + 1 and every other brush of the classes: the window colour.
static void Erase(cairo_t *cr)
{
	cairo_set_source_rgb(cr, 1, 1, 1);
	cairo_paint(cr);
}

HDC BeginPaint(HWND window, PAINTSTRUCT *ps)
{
	HWND w = WindowFromHandle(window);

	*ps = PAINTSTRUCT {};
	if (!w || !w->area)
		return nullptr;
	HDC dc = new HDC__ { w, cairo_create(BackBuffer(w)), &systemFont };
	if (w->needsErase)
		Erase(dc->cr);
	w->needsPaint = w->needsErase = false;
	w->painting = true;
	w->runs.clear();
	ps->hdc = dc;
	SetRect(&ps->rcPaint, 0, 0, ClientWidth(w), ClientHeight(w));
	return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT *ps)
{
	HWND w = WindowFromHandle(window);

	if (ps->hdc) {
		cairo_destroy(ps->hdc->cr);
		delete ps->hdc;
	}
	if (!w)
		return FALSE;
	w->painting = false;
	w->lastRuns.swap(w->runs);
	w->showRequested = true;
	gtk_widget_queue_draw(w->area);
	return TRUE;
}

void ShowBackBuffer(HWND w, cairo_t *cr)
{
	if (w->buffer) {
		cairo_set_source_surface(cr, w->buffer, 0, 0);
		cairo_paint(cr);
	} else {
		Erase(cr);
	}
}

// Dialog base units of the system font, from the average width of the
// letters and the font's height, as the dialog manager takes them.
void DialogBaseUnits(int *x, int *y)
{
	HDC dc = GetDC(nullptr);
	TEXTMETRICA tm;

	GetTextMetricsA(dc, &tm);
	int width = TextWidth(dc->cr, &systemFont, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
	*x = (width / 26 + 1) / 2;
	*y = tm.tmHeight;
	ReleaseDC(nullptr, dc);
}

// A context for measuring: it draws into a scratch surface nobody sees.
HDC GetDC(HWND window)
{
	HWND w = WindowFromHandle(window);
	cairo_surface_t *scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
	HDC dc = new HDC__ { w, cairo_create(scratch), &systemFont };

	cairo_surface_destroy(scratch);
	return dc;
}

int ReleaseDC(HWND, HDC dc)
{
	if (!dc)
		return 0;
	cairo_destroy(dc->cr);
	delete dc;
	return 1;
}
