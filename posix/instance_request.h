// The line language of the single-instance channel, apart from any socket so
// that a fuzzer can feed it: one line a request ("front", or "front TOKEN"
// with the activation token the desktop gave the copy that asks, "restore",
// "iconic", or "post MESSAGE WPARAM LPARAM" in decimal), one line its answer.
#ifndef POSIX_INSTANCE_REQUEST_H
#define POSIX_INSTANCE_REQUEST_H

#include <stddef.h>
#include <string>

// An activation or startup-notification token is taken when it is printable
// ASCII without blanks and no longer than this; desktops' tokens are far
// shorter (a UUID, a hex string, or launcher-pid-host-program_TIMEstamp).
const size_t ACTIVATION_TOKEN_MAX = 200;
bool IsActivationToken(const std::string &token);

// The longest line either side takes, its newline included; a front request
// with the longest token, and the longest post request, fit.
const size_t INSTANCE_LINE_MAX = 256;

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
	std::string token;	// a front request's, if it has one
};

// Only the exact words, one blank before a token or number, and numbers as
// printf's %u, %lu and %ld write them.
InstanceRequest ParseInstanceRequest(const std::string &line);

#endif
