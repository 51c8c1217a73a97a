// The message queue and its loops. Posted messages come first; WM_PAINT is
// made up, as on Windows, only when nothing else waits; the one wait is the
// GLib main context, where GTK events and socket watches post into the queue.
// All of it runs on one thread, and a loop looks at the queue before every
// wait: a post or an invalidation has no wait to end.
#include <deque>
#include "queue.h"
#include "window.h"

std::function<void(HWND modal)> modalIdleHook;

static std::deque<MSG> posted;
static bool quitPosted;
static int quitCode;
static gint64 lastWait;		// when the GLib main context last ran, in microseconds

// How long posted messages may keep GTK from the display and the keyboard.
static const gint64 SLICE = 10000;

bool WaitForEvents(bool mayBlock)
{
	bool ran = g_main_context_iteration(nullptr, mayBlock);
	lastWait = g_get_monotonic_time();
	return ran;
}

// A socket that always has more to read keeps the queue full: once a slice
// has gone by without a wait, GTK runs what is ready (for at most a slice)
// before the next posted message, so that input is read and frames drawn.
// Right after a wait posted messages go first, so a notification never
// waits for painting.
static void GiveGtkItsTurn(void)
{
	gint64 start = g_get_monotonic_time();

	if (start - lastWait < SLICE)
		return;
	while (WaitForEvents(false) && g_get_monotonic_time() - start < SLICE)
		;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
	HWND w = WindowFromHandle(window);

	if (!w)
		return FALSE;
	if (!w->remote.empty()) {
		char request[96];
		snprintf(request, sizeof request, "post %u %lu %ld", message, (unsigned long)wParam, (long)lParam);
		return RemoteRequest(w, request);
	}
	MSG msg = { w, message, wParam, lParam, (DWORD)(g_get_monotonic_time() / 1000), { 0, 0 } };
	posted.push_back(msg);
	return TRUE;
}

void PostQuitMessage(int exitCode)
{
	quitPosted = true;
	quitCode = exitCode;
}

bool PeekPosted(MSG *msg)
{
	if (posted.empty())
		return false;
	*msg = posted.front();
	posted.pop_front();
	return true;
}

void DropMessagesFor(HWND window)
{
	for (auto i = posted.begin(); i != posted.end();)
		i = i->hwnd == window ? posted.erase(i) : i + 1;
}

HWND WindowToPaint(void)
{
	for (HWND w : AllWindows())
		if (w->needsPaint && !w->destroyed)
			return w;
	return nullptr;
}

bool NextMessage(MSG *msg, const std::function<bool()> &stop)
{
	for (;;) {
		GiveGtkItsTurn();
		if (PeekPosted(msg))
			return true;
		if (WaitForEvents(false))
			continue;
		if (quitPosted) {
			quitPosted = false;
			*msg = MSG { nullptr, WM_QUIT, (WPARAM)quitCode, 0, 0, { 0, 0 } };
			return true;
		}
		if (HWND w = WindowToPaint()) {
			*msg = MSG { w, WM_PAINT, 0, 0, 0, { 0, 0 } };
			return true;
		}
		if (stop())
			return false;
		WaitForEvents(true);
	}
}

BOOL GetMessageA(MSG *msg, HWND, UINT, UINT)
{
	NextMessage(msg, [] { return false; });
	return msg->message != WM_QUIT;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
	HWND w = WindowFromHandle(window);

	if (!w || !w->proc)
		return 0;
	return w->proc(w, message, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG *msg)
{
	HWND w = WindowFromHandle(msg->hwnd);

	if (!w)
		return 0;
	LRESULT result = SendMessageA(w, msg->message, msg->wParam, msg->lParam);
	// A window procedure that does not paint still validates its window.
	if (msg->message == WM_PAINT && WindowFromHandle(w))
		w->needsPaint = false;
	return result;
}

void RunModalLoop(HWND modal, const std::function<bool()> &done)
{
	MSG msg;
	auto idle = [&] {
		if (!done() && modalIdleHook)
			modalIdleHook(modal);
		return done();
	};

	while (!done() && NextMessage(&msg, idle)) {
		if (msg.message == WM_QUIT) {
			PostQuitMessage((int)msg.wParam);
			break;
		}
		if (modal && IsDialogMessageA(modal, &msg))
			continue;
		TranslateMessage(&msg);
		DispatchMessageA(&msg);
	}
}
