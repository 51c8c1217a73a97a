// The line language of the single-instance channel: lines gathered within a
// bound, and requests read strictly, so that only what our own PostMessageA
// writes is taken.
#include <limits.h>
#include <string.h>
#include "instance_request.h"

LineProgress TakeLineBytes(std::string *line, const char *bytes, size_t count)
{
	const char *end = (const char *)memchr(bytes, '\n', count);
	size_t length = end ? (size_t)(end - bytes) : count;

	// The line never holds more than INSTANCE_LINE_MAX - 1 bytes, so this cannot wrap.
	if (length > INSTANCE_LINE_MAX - 1 - line->size())
		return LineProgress::Overflow;
	line->append(bytes, length);
	return end ? LineProgress::Complete : LineProgress::Partial;
}

static bool IsDigit(const std::string &line, size_t i)
{
	return i < line.size() && line[i] >= '0' && line[i] <= '9';
}

// A space, then a decimal number as printf writes it, from line[*at]: no
// plus, no leading zero, and a minus only where `negativeMost` is not 0, and
// never before a zero. Its magnitude is at most `most`, or `negativeMost`
// after a minus; *at moves past it.
static bool Field(const std::string &line, size_t *at, unsigned long most, unsigned long negativeMost,
		  bool *negative, unsigned long *magnitude)
{
	size_t i = *at + 1;
	unsigned long v = 0;

	if (*at >= line.size() || line[*at] != ' ')
		return false;
	*negative = negativeMost != 0 && i < line.size() && line[i] == '-';
	if (*negative) {
		i++;
		most = negativeMost;
	}
	if (!IsDigit(line, i) || (line[i] == '0' && (IsDigit(line, i + 1) || *negative)))
		return false;
	for (; IsDigit(line, i); i++) {
		unsigned long digit = (unsigned long)(line[i] - '0');
		if (v > (most - digit) / 10)
			return false;
		v = v * 10 + digit;
	}
	*magnitude = v;
	*at = i;
	return true;
}

static bool ParsePost(const std::string &line, InstanceRequest *request)
{
	size_t at = 4;
	bool negative;
	unsigned long message, wParam, lParam;

	if (line.compare(0, 4, "post") != 0 || !Field(line, &at, UINT_MAX, 0, &negative, &message) ||
	    !Field(line, &at, ULONG_MAX, 0, &negative, &wParam) ||
	    !Field(line, &at, LONG_MAX, (unsigned long)LONG_MAX + 1, &negative, &lParam) || at != line.size())
		return false;
	request->message = (unsigned)message;
	request->wParam = wParam;
	request->lParam = negative ? (long)(0 - lParam) : (long)lParam;
	return true;
}

bool IsActivationToken(const std::string &token)
{
	if (token.empty() || token.size() > ACTIVATION_TOKEN_MAX)
		return false;
	for (char c : token)
		if (c <= ' ' || c > '~')
			return false;
	return true;
}

InstanceRequest ParseInstanceRequest(const std::string &line)
{
	static const struct {
		const char *word;
		RequestKind kind;
	} words[] = {
		{ "front", RequestKind::Front }, { "restore", RequestKind::Restore }, { "iconic", RequestKind::Iconic },
	};
	InstanceRequest request = { RequestKind::Unknown, 0, 0, 0, "" };

	for (const auto &w : words)
		if (line == w.word)
			request.kind = w.kind;
	std::string token = line.compare(0, 6, "front ") == 0 ? line.substr(6) : "";
	if (IsActivationToken(token)) {
		request.kind = RequestKind::Front;
		request.token = token;
	}
	if (ParsePost(line, &request))
		request.kind = RequestKind::Post;
	return request;
}
