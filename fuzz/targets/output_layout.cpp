// The output view's layout of any answer: LF moves down a line, CR back to
// the margin, and every other byte is drawn in a cell of its own, the next
// one to the right. Checked against the positions computed from the counts.
//
// Input: the character width and the line height (a byte each, 1 to 256),
// then the answer, of which the view draws at most 4096 bytes.
#include <stdint.h>
#include "command.h"
#include "layout.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	OutputCursor cursor;
	int lines = 0, cells = 0;	// line feeds so far, and cells drawn since the last CR

	if (size < 2)
		return 0;
	int charWidth = data[0] + 1, lineHeight = data[1] + 1;
	size_t end = size - 2 < RECEIVE_BUFFER_SIZE ? size : 2 + RECEIVE_BUFFER_SIZE;
	StartOutput(&cursor);
	for (size_t i = 2; i < end; i++) {
		int x = -1, y = -1;
		bool drawn = PlaceOutputByte(&cursor, data[i], charWidth, lineHeight, &x, &y);
		REQUIRE(drawn == (data[i] != '\n' && data[i] != '\r'));
		if (data[i] == '\n')
			lines++;
		else if (data[i] == '\r')
			cells = 0;
		else {
			REQUIRE(x == OUTPUT_MARGIN + cells * charWidth && y == OUTPUT_MARGIN + lines * lineHeight);
			cells++;
		}
	}
	return 0;
}
