// Ink read from screenshots, against the painted lines.
#include <cmath>
#include <cstdlib>
#include <map>
#include "ink.h"

namespace ink {

double TextScale(void)
{
	const char *scale = getenv("TEXT_SCALE");
	return scale ? atof(scale) : 1;
}

int Shown(int programPixels)
{
	return (int)std::lround(programPixels * TextScale());
}

static int Luma(const ScreenPixels &pixels, int x, int y)
{
	const unsigned char *p = &pixels.rgb[3 * (y * pixels.width + x)];
	return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
}

static bool Inked(const ScreenPixels &pixels, int x, int y)
{
	return Luma(pixels, x, y) < 250;
}

// A line as painted (its leftmost x, in program pixels) and as shown:
// the rows and columns of its ink, in device pixels.
struct Line {
	int x;
	bool visible, indented;	// indented: starts with spaces, whose width the test does not know
	int top = -1, bottom = -1, left = -1, right = -1;
};

static std::string Where(int y, const Line &l)
{
	return "the line at y " + std::to_string(y) + " (ink rows " + std::to_string(l.top) + ".." +
	       std::to_string(l.bottom) + ", columns " + std::to_string(l.left) + ".." + std::to_string(l.right) + ")";
}

// Rows with ink, taken in runs of rows: ink that runs on from one line into
// the next, or lies between the lines, shows as a run of rows of its own.
static std::vector<std::pair<int, int>> InkedRows(const ScreenPixels &pixels)
{
	std::vector<std::pair<int, int>> rows;

	for (int y = 0; y < pixels.height; y++) {
		bool inked = false;
		for (int x = 0; x < pixels.width && !inked; x++)
			inked = Inked(pixels, x, y);
		if (!inked)
			continue;
		if (!rows.empty() && rows.back().second == y - 1)
			rows.back().second = y;
		else
			rows.push_back({ y, y });
	}
	return rows;
}

std::string CheckLines(const ScreenPixels &pixels, const std::vector<PaintedText> &runs, int pitch)
{
	const int d = pixels.scale;
	const double s = TextScale();
	std::map<int, Line> lines;	// by y
	std::string failures;

	for (const PaintedText &run : runs) {
		auto found = lines.emplace(run.y, Line { run.x, false, run.text.empty() || run.text[0] == ' ' });
		Line &line = found.first->second;
		if (run.x < line.x)
			line = Line { run.x, line.visible, run.text.empty() || run.text[0] == ' ' };
		line.visible = line.visible || run.text.find_first_not_of(' ') != std::string::npos;
	}
	std::vector<std::pair<int, int>> rows = InkedRows(pixels);
	size_t next = 0;
	for (auto &[y, line] : lines) {
		if (!line.visible)
			continue;
		if (next >= rows.size()) {
			failures += "[the line at y " + std::to_string(y) + " shows no ink of its own]";
			continue;
		}
		line.top = rows[next].first;
		line.bottom = rows[next++].second;
		for (int r = line.top; r <= line.bottom; r++)
			for (int x = 0; x < pixels.width; x++)
				if (Inked(pixels, x, r)) {
					line.left = line.left < 0 ? x : std::min(line.left, x);
					line.right = std::max(line.right, x);
				}
		int bandTop = Shown(y) * d, bandBottom = Shown(y + pitch) * d, left = Shown(line.x) * d;
		if (line.top < bandTop || line.bottom >= bandBottom)
			failures += "[" + Where(y, line) + " leaves its rows " + std::to_string(bandTop) + ".." +
				    std::to_string(bandBottom - 1) + "]";
		if (line.left < left - d || (!line.indented && line.left > left + (int)std::ceil((1 + 2 * s) * d)))
			failures += "[" + Where(y, line) + " does not start at column " + std::to_string(left) + "]";
		if (line.right >= pixels.width - d)
			failures += "[" + Where(y, line) + " runs to the client area's edge at " + std::to_string(pixels.width) + "]";
	}
	if (next < rows.size())
		failures += "[" + std::to_string(rows.size() - next) + " more rows of ink than lines, the first at " +
			    std::to_string(rows[next].first) + ".." + std::to_string(rows[next].second) + "]";
	return failures;
}

double GreyShare(const ScreenPixels &pixels)
{
	int ink = 0, grey = 0;

	for (int y = 0; y < pixels.height; y++)
		for (int x = 0; x < pixels.width; x++) {
			int luma = Luma(pixels, x, y);
			ink += luma < 250;
			grey += luma < 250 && luma > 50;
		}
	return ink ? (double)grey / ink : 1;
}

}
