// The line language of the single-instance channel, apart from any socket so
// that a fuzzer can feed it: one line a request ("front", "restore",
// "iconic", or "post MESSAGE WPARAM LPARAM" in decimal), one line its answer.
#ifndef POSIX_INSTANCE_REQUEST_H
#define POSIX_INSTANCE_REQUEST_H

#include <stddef.h>
#include <string>

// The longest line either side takes, its newline included; the longest
// post request, with three numbers of full width, fits.
const size_t INSTANCE_LINE_MAX = 80;

enum class LineProgress { Partial, Complete, Overflow };

// Adds bytes as they came to the line being read. Complete once the newline
// came (the line holds what stood before it; what follows is not read), and
// Overflow once the line would grow past INSTANCE_LINE_MAX.
LineProgress TakeLineBytes(std::string *line, const char *bytes, size_t count);

enum class RequestKind { Unknown, Front, Restore, Iconic, Post };

struct InstanceRequest {
	RequestKind kind;
	unsigned message;	// a post's message and parameters
	unsigned long wParam;
	long lParam;
};

// Only the exact words, and numbers as printf's %u, %lu and %ld write them.
InstanceRequest ParseInstanceRequest(const std::string &line);

#endif
