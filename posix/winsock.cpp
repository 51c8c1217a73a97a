// Windows Sockets 1.1 on the GLib main context. A socket selected with
// WSAAsyncSelect is watched by a GLib fd source whose callback only posts
// into the queue. Each event is posted once and then not again until the
// call that re-enables it (recv for FD_READ, a send that would block for
// FD_WRITE); the watch polls only for what may still be posted, and one
// that finds nothing to post goes, so that a condition that stays true (data
// left unread, an end of stream) never makes the main loop spin. Everything
// runs on the thread of the queue.
#include <map>
#include <utility>
#include <glib.h>
#include <glib-unix.h>
#include "windows.h"
#include "winsock.h"
#include "privilege.h"
#include "queue.h"
#include "unixsock.h"

namespace {

struct Socket {
	bool stream;
	HWND window = nullptr;
	UINT message = 0;
	long events = 0;
	bool connecting = false;	// a stream connect under way
	bool connected = false;		// a stream whose connect succeeded, even if closed since
	bool ended = false;		// a stream closed by its peer or never connected: nothing more comes
	int closeError = 0;
	bool readSeen = false;		// data seen (and FD_READ posted if asked) since the last recv
	bool writeWanted = false;	// FD_WRITE is due as soon as the socket is writable
	guint watch = 0;
	int watching = 0;		// the GIOCondition of the watch
	bool nonBlocking = false;	// once selected, a socket stays non-blocking
	bool pinned = false;		// bound to an address or port of the program's choice
};

thread_local int lastError;
int started;
std::map<SOCKET, Socket> sockets;
// The adapter by which the last datagram came in. Linux routes the limited
// broadcast by its routing table, out of the default route's adapter or
// nowhere; Windows sends it on-link. Like a server answering a client that
// has no address yet, a limited broadcast leaves by the adapter that the
// conversation came in by, and by no other.
int arrivalAdapter;

// Socket handles do not come back soon, as on Windows, so that a notification
// still queued for a closed socket names no socket opened after it: each new
// socket takes the lowest free descriptor above the last one handed out,
// round a cycle that keeps the numbers small.
const int HANDLE_CYCLE = 1024;
int nextHandle;

// A socket for each reply, as on Windows, is the dearest part of a reply
// here: the kernel frees a socket after a grace period, in batches that
// hold up whichever reply is under way then. So one datagram socket that
// the program closes is kept, made as new, for the next one it opens.
int spare = -1;

int Fail(int error)
{
	lastError = error;
	return SOCKET_ERROR;
}

Socket *Find(SOCKET s)
{
	if (!started) {
		Fail(WSANOTINITIALISED);
		return nullptr;
	}
	auto found = sockets.find(s);
	if (found == sockets.end()) {
		Fail(WSAENOTSOCK);
		return nullptr;
	}
	return &found->second;
}

// Failures come back from the BSD side as minus the WinSock number.
int Result(int result)
{
	return result < 0 ? Fail(-result) : result;
}

unsigned posts;	// notifications posted so far

void Post(SOCKET s, const Socket &k, int event, int error)
{
	if (k.events & event) {
		PostMessageA(k.window, k.message, s, WSAMAKESELECTREPLY(event, error));
		posts++;
	}
}

int Evaluate(SOCKET s, Socket &k);

// A watch that fires with nothing to post and nothing left to watch for is
// no longer wanted: it is dropped here.
gboolean OnReady(gint, GIOCondition, gpointer data)
{
	SOCKET s = (SOCKET)data;
	auto found = sockets.find(s);
	unsigned before = posts;

	if (found == sockets.end())
		return G_SOURCE_REMOVE;
	if (Evaluate(s, found->second) || posts != before)
		return G_SOURCE_CONTINUE;
	found->second.watch = 0;
	found->second.watching = 0;
	return G_SOURCE_REMOVE;
}

void Unwatch(Socket &k)
{
	if (k.watch)
		g_source_remove(k.watch);
	k.watch = 0;
	k.watching = 0;
}

// Watches for condition from now on; returns it. A watch that is no longer
// wanted (condition 0) stays until it fires: the server socket, selected
// again after each datagram, keeps one watch throughout. Adding or removing
// a source, and dispatching one that may not recurse, wakes the main loop
// for one more turn; OnReady only posts, so its source may recurse.
// Removing the source that is being dispatched is allowed; GLib drops it after the callback.
int Watch(SOCKET s, Socket &k, int condition)
{
	if (!condition || condition == k.watching)
		return condition;
	Unwatch(k);
	GSource *source = g_unix_fd_source_new((int)s, (GIOCondition)condition);
	g_source_set_callback(source, G_SOURCE_FUNC(OnReady), (gpointer)s, nullptr);
	g_source_set_can_recurse(source, TRUE);
	k.watch = g_source_attach(source, nullptr);
	k.watching = condition;
	g_source_unref(source);
	return condition;
}

// Looks at the socket as it is now, posts what has become due, and watches
// for what may become due next; returns what it watches for.
int Evaluate(SOCKET s, Socket &k)
{
	if (!k.events)
		return 0;
	int fd = (int)s;
	unixsock::Readiness now = unixsock::Poll(fd);
	if (k.connecting) {
		if (!now.writable && !now.hangup)
			return Watch(s, k, G_IO_OUT);
		k.connecting = false;
		int error = unixsock::TakeSocketError(fd);
		Post(s, k, FD_CONNECT, error);
		k.connected = error == 0;
		k.ended = !k.connected;
		k.writeWanted = k.connected;
	}
	if (k.stream && (!k.connected || k.ended))
		return Watch(s, k, 0);
	if (k.writeWanted && now.writable) {
		k.writeWanted = false;
		Post(s, k, FD_WRITE, 0);
	}
	if (!k.readSeen && (now.readable || now.hangup)) {
		int error = 0;
		switch (unixsock::PeekReceive(fd, k.stream, &error)) {
		case unixsock::Pending::None:
			break;
		case unixsock::Pending::Data:
			k.readSeen = true;
			Post(s, k, FD_READ, 0);
			break;
		case unixsock::Pending::End:
		case unixsock::Pending::Failure:
			if (!k.stream) {	// the error was taken by the peek: recv has nothing more to say
				k.readSeen = true;
				Post(s, k, FD_READ, 0);
				break;
			}
			// Windows posts FD_CLOSE for a stream only once its data has all been read.
			k.ended = true;
			k.closeError = error;
			Post(s, k, FD_CLOSE, error);
			return Watch(s, k, 0);
		}
	}
	int condition = 0;
	if (!k.readSeen && (k.events & (FD_READ | (k.stream ? FD_CLOSE : 0))))
		condition |= G_IO_IN;
	if (k.writeWanted && (k.events & FD_WRITE))
		condition |= G_IO_OUT;
	// poll reports an error or hangup whatever it is asked: until a call
	// changes the state, watching would only spin.
	return Watch(s, k, now.hangup ? 0 : condition);
}

bool LimitedBroadcast(const struct sockaddr *address)
{
	return ((const sockaddr_in *)address)->sin_addr.s_addr == INADDR_BROADCAST;
}

void Forget(std::map<SOCKET, Socket>::iterator i, bool keep)
{
	int fd = (int)i->first;
	Socket &k = i->second;

	Unwatch(k);
	if (keep && spare < 0 && !k.stream && !k.pinned && unixsock::Renew(fd))
		spare = fd;
	else
		unixsock::Close(fd);
	sockets.erase(i);
}

}

int WSAStartup(WORD version, WSADATA *data)
{
	int major = version & 0xff, minor = version >> 8;

	// A request above 1.1 is granted 1.1, for the caller to accept or refuse.
	if (major < 1 || (major == 1 && minor < 1))
		return WSAVERNOTSUPPORTED;
	if (!data)
		return WSAEFAULT;
	ZeroMemory(data, sizeof *data);
	data->wVersion = 0x0101;
	data->wHighVersion = 0x0101;
	g_strlcpy(data->szDescription, "Windows Sockets 1.1 on BSD sockets", sizeof data->szDescription);
	g_strlcpy(data->szSystemStatus, "Running", sizeof data->szSystemStatus);
	data->iMaxSockets = 0x7fff;
	data->iMaxUdpDg = 65507;	// the largest IPv4 UDP payload
	started++;
	return 0;
}

int WSACleanup(void)
{
	if (!started)
		return Fail(WSANOTINITIALISED);
	if (--started == 0) {
		while (!sockets.empty())
			Forget(sockets.begin(), false);
		if (spare >= 0)
			unixsock::Close(std::exchange(spare, -1));
	}
	return 0;
}

int WSAGetLastError(void)
{
	return lastError;
}

void WSASetLastError(int error)
{
	lastError = error;
}

int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events)
{
	Socket *k = Find(s);

	if (!k)
		return SOCKET_ERROR;
	if (!k->nonBlocking && Result(unixsock::SetNonBlocking((int)s)) == SOCKET_ERROR)
		return SOCKET_ERROR;
	k->nonBlocking = true;
	k->window = window;
	k->message = message;
	k->events = events;
	// A new selection reports afresh what holds now: data waiting, room to send, a closed stream.
	k->readSeen = false;
	k->writeWanted = !k->stream || (k->connected && !k->ended);
	if (k->stream && k->connected && k->ended)
		Post(s, *k, FD_CLOSE, k->closeError);
	Evaluate(s, *k);
	return 0;
}

SOCKET socket(int family, int type, int protocol)
{
	if (!started)
		return Fail(WSANOTINITIALISED), INVALID_SOCKET;
	if (family != AF_INET)
		return Fail(WSAEAFNOSUPPORT), INVALID_SOCKET;
	if (type != SOCK_STREAM && type != SOCK_DGRAM)
		return Fail(WSAESOCKTNOSUPPORT), INVALID_SOCKET;
	bool udp = type == SOCK_DGRAM && (protocol == 0 || protocol == IPPROTO_UDP);
	int fd = udp && spare >= 0 ? unixsock::Renumber(std::exchange(spare, -1), nextHandle)
				   : unixsock::Open(type == SOCK_STREAM, protocol, nextHandle);
	if (fd < 0)
		return Fail(-fd), INVALID_SOCKET;
	nextHandle = fd + 1 < HANDLE_CYCLE ? fd + 1 : 0;
	sockets[(SOCKET)fd] = Socket { type == SOCK_STREAM };
	return (SOCKET)fd;
}

int bind(SOCKET s, const struct sockaddr *address, int length)
{
	Socket *k = Find(s);

	if (!k)
		return SOCKET_ERROR;
	if (!address || length < (int)sizeof(sockaddr_in))
		return Fail(WSAEFAULT);
	const sockaddr_in *a = (const sockaddr_in *)address;
	k->pinned |= a->sin_port != 0 || a->sin_addr.s_addr != INADDR_ANY;
	return Result(privilege::Bind((int)s, k->stream, address));
}

int connect(SOCKET s, const struct sockaddr *address, int length)
{
	Socket *k = Find(s);

	if (!k)
		return SOCKET_ERROR;
	if (!address || length < (int)sizeof(sockaddr_in))
		return Fail(WSAEFAULT);
	if (!k->stream && arrivalAdapter && LimitedBroadcast(address) &&
	    Result(unixsock::BindToAdapter((int)s, arrivalAdapter)) == SOCKET_ERROR)
		return SOCKET_ERROR;
	int result = unixsock::Connect((int)s, address);
	if (k->stream && (result == 0 || result == -WSAEWOULDBLOCK)) {
		// Only a socket selected for events can be non-blocking; its outcome comes as FD_CONNECT.
		k->connecting = result != 0 || k->events != 0;
		k->connected = !k->connecting;
		Evaluate(s, *k);
	}
	return Result(result);
}

int send(SOCKET s, const char *buffer, int length, int flags)
{
	Socket *k = Find(s);

	if (!k)
		return SOCKET_ERROR;
	int result = unixsock::Send((int)s, buffer, length, flags);
	if (result == -WSAEWOULDBLOCK) {
		k->writeWanted = true;
		Evaluate(s, *k);
	}
	return Result(result);
}

int recv(SOCKET s, char *buffer, int length, int flags)
{
	Socket *k = Find(s);

	if (!k)
		return SOCKET_ERROR;
	int adapter;
	int result = unixsock::Receive((int)s, k->stream, buffer, length, flags, &adapter);
	if (result >= 0 && adapter)
		arrivalAdapter = adapter;
	// Any recv, even a failing one, re-enables FD_READ.
	k->readSeen = false;
	Evaluate(s, *k);
	return Result(result);
}

int closesocket(SOCKET s)
{
	if (!Find(s))
		return SOCKET_ERROR;
	Forget(sockets.find(s), true);
	return 0;
}

int setsockopt(SOCKET s, int level, int name, const char *value, int length)
{
	if (!Find(s))
		return SOCKET_ERROR;
	if (level != SOL_SOCKET || name != SO_BROADCAST)
		return Fail(WSAENOPROTOOPT);
	if (!value || length < (int)sizeof(BOOL))
		return Fail(WSAEFAULT);
	BOOL on;
	memcpy(&on, value, sizeof on);
	return Result(unixsock::SetBroadcast((int)s, on != 0));
}

u_long htonl(u_long host)
{
	return g_htonl((guint32)host);
}

u_short htons(u_short host)
{
	return g_htons(host);
}
