// An answer arriving in any sequence of chunks: the buffer never takes more
// than 4096 bytes, and it holds the answer's first bytes in order.
//
// Input: up to 16 chunk sizes, two bytes each (0 to 4096, as one read may
// bring). The answer's bytes are a fixed pseudo-random stream, so that a
// misplaced byte shows.
#include <stdint.h>
#include <string.h>
#include <vector>
#include "command.h"
#include "require.h"

enum { MAX_CHUNKS = 16 };

static unsigned char StreamByte(size_t position)
{
	uint32_t x = (uint32_t)position * 2654435761u;
	return (unsigned char)(x >> 24 ^ x >> 11);
}

// The stream's first bytes, and as many again: what lands past the buffer's
// end is never kept, so every chunk from there on may repeat them.
static const std::vector<unsigned char> &Stream(void)
{
	static std::vector<unsigned char> stream;
	for (size_t k = stream.size(); k < 2 * RECEIVE_BUFFER_SIZE; k++)
		stream.push_back(StreamByte(k));
	return stream;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::vector<char> buffer(RECEIVE_BUFFER_SIZE);	// exactly the receive buffer's size
	size_t total = 0;
	int count = 0;

	for (size_t i = 0; i + 1 < size && i < 2 * MAX_CHUNKS; i += 2) {
		int length = (data[i] | data[i + 1] << 8) % (RECEIVE_BUFFER_SIZE + 1);
		size_t from = total < RECEIVE_BUFFER_SIZE ? total : RECEIVE_BUFFER_SIZE;
		std::vector<char> chunk(Stream().begin() + (long)from, Stream().begin() + (long)from + length);
		count = AppendAnswer(buffer.data(), count, chunk.data(), length);
		total += (size_t)length;
		REQUIRE(count == (int)(total < RECEIVE_BUFFER_SIZE ? total : RECEIVE_BUFFER_SIZE));
	}
	REQUIRE(memcmp(buffer.data(), Stream().data(), (size_t)count) == 0);
	return 0;
}
