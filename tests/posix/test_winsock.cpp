// Windows Sockets of the native platform on real loopback sockets: the error
// numbers, and the notifications as the test window's queue receives them.
#include <errno.h>
#include <time.h>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <glib.h>
#include <gtest/gtest.h>
#include "windows.h"
#include "winsock.h"
#include "queue.h"
#include "unixsock.h"
#include "peer.h"

namespace {

const UINT kNotice = WM_USER + 1;
const UINT kOther = WM_USER + 2;
const long kAllEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

std::string Describe(UINT message, SOCKET s, int event, int error)
{
	const char *name = event == FD_READ ? "FD_READ" : event == FD_WRITE ? "FD_WRITE"
			 : event == FD_CONNECT ? "FD_CONNECT" : event == FD_CLOSE ? "FD_CLOSE" : "?";
	return std::string(name) + " error " + std::to_string(error) + " socket " + std::to_string(s) +
	       " message " + std::to_string(message);
}

std::string Notice(SOCKET s, int event, int error = 0, UINT message = kNotice)
{
	return Describe(message, s, event, error);
}

std::string Described(const MSG &msg)
{
	return Describe(msg.message, msg.wParam, WSAGETSELECTEVENT(msg.lParam), WSAGETSELECTERROR(msg.lParam));
}

// What is already in the queue, without letting the main loop run.
std::string Posted(void)
{
	MSG msg;
	return PeekPosted(&msg) ? Described(msg) : "none";
}

gboolean Expire(gpointer expired)
{
	*(bool *)expired = true;
	return G_SOURCE_REMOVE;
}

// The next notification within the timeout, waiting in the main loop as GetMessageA does.
std::string Next(int timeout = 2000)
{
	bool expired = false;
	guint timer = g_timeout_add(timeout, Expire, &expired);
	MSG msg;
	while (!PeekPosted(&msg)) {
		if (expired)
			return "none";
		WaitForEvents(true);
	}
	if (!expired)
		g_source_remove(timer);
	return Described(msg);
}

// Waits in the main loop for the whole timeout, bounded in wakeups too; how many it took.
int WakeupsWithin(int timeout)
{
	bool expired = false;
	guint timer = g_timeout_add(timeout, Expire, &expired);
	int wakeups = 0;
	while (!expired && wakeups < 100000) {
		WaitForEvents(true);
		wakeups++;
	}
	if (!expired)
		g_source_remove(timer);
	return wakeups;
}

sockaddr_in Address(u_long address, int port)
{
	sockaddr_in a;
	ZeroMemory(&a, sizeof a);
	a.sin_family = AF_INET;
	a.sin_port = htons((u_short)port);
	a.sin_addr.s_addr = htonl(address);
	return a;
}

sockaddr_in Loopback(int port)
{
	return Address(0x7f000001, port);
}

double CpuMilliseconds(void)
{
	timespec t;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

class Winsock : public ::testing::Test {
protected:
	static HWND window;
	std::vector<int> peers;

	static void SetUpTestSuite()
	{
		WNDCLASSA wc = {};
		wc.lpfnWndProc = DefWindowProcA;
		wc.lpszClassName = "WinsockTests";
		RegisterClassA(&wc);
		window = CreateWindowExA(0, "WinsockTests", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
		ASSERT_NE(nullptr, window);
	}

	void SetUp() override
	{
		WSADATA data;
		ASSERT_EQ(0, WSAStartup(0x0101, &data));
	}

	void TearDown() override
	{
		while (WSACleanup() == 0)
			;
		for (int fd : peers)
			peer::Close(fd);
		MSG msg;
		while (PeekPosted(&msg))
			;
	}

	int Keep(int fd)
	{
		EXPECT_GE(fd, 0);
		peers.push_back(fd);
		return fd;
	}

	SOCKET Open(int type)
	{
		SOCKET s = socket(AF_INET, type, 0);
		EXPECT_NE(INVALID_SOCKET, s);
		return s;
	}

	SOCKET BoundDatagram(int *port)
	{
		SOCKET s = Open(SOCK_DGRAM);
		sockaddr_in a = Loopback(0);
		EXPECT_EQ(0, bind(s, (sockaddr *)&a, sizeof a));
		*port = peer::LocalPort((int)s);
		return s;
	}

	// A stream selected for every event and connected to a peer, its
	// FD_CONNECT and FD_WRITE taken.
	SOCKET Connected(int *far, int receiveBuffer = 0, int sendBuffer = 0)
	{
		int port;
		int listener = Keep(peer::Listen(&port, receiveBuffer));
		SOCKET s = Open(SOCK_STREAM);
		if (sendBuffer) {
			EXPECT_EQ(0, peer::SendBuffer((int)s, sendBuffer));
		}
		EXPECT_EQ(0, WSAAsyncSelect(s, window, kNotice, kAllEvents));
		sockaddr_in a = Loopback(port);
		EXPECT_EQ(SOCKET_ERROR, connect(s, (sockaddr *)&a, sizeof a));
		EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
		*far = Keep(peer::Accept(listener, 2000));
		EXPECT_EQ(Notice(s, FD_CONNECT), Next());
		EXPECT_EQ(Notice(s, FD_WRITE), Next());
		return s;
	}
};

HWND Winsock::window;

TEST(WinsockStartup, EveryCallBeforeStartupFailsNotInitialised)
{
	WSADATA data;
	ASSERT_EQ(0, WSAStartup(0x0101, &data));
	SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
	ASSERT_NE(INVALID_SOCKET, s);
	ASSERT_EQ(0, WSACleanup());

	sockaddr_in a = Loopback(9);
	char buffer[4] = "abc";
	int on = 1;
	const struct {
		const char *name;
		std::function<int()> call;
	} calls[] = {
		{ "socket", [] { return socket(AF_INET, SOCK_DGRAM, 0) == INVALID_SOCKET ? SOCKET_ERROR : 0; } },
		{ "bind", [&] { return bind(s, (sockaddr *)&a, sizeof a); } },
		{ "connect", [&] { return connect(s, (sockaddr *)&a, sizeof a); } },
		{ "send", [&] { return send(s, buffer, 3, 0); } },
		{ "recv", [&] { return recv(s, buffer, 3, 0); } },
		{ "setsockopt", [&] { return setsockopt(s, SOL_SOCKET, SO_BROADCAST, (char *)&on, sizeof on); } },
		{ "WSAAsyncSelect", [&] { return WSAAsyncSelect(s, nullptr, kNotice, FD_READ); } },
		{ "closesocket", [&] { return closesocket(s); } },
		{ "WSACleanup", [] { return WSACleanup(); } },
	};
	for (const auto &c : calls) {
		WSASetLastError(0);
		EXPECT_EQ(SOCKET_ERROR, c.call()) << c.name;
		EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError()) << c.name;
	}
}

TEST(WinsockStartup, GrantsVersionOneOneOnly)
{
	const struct {
		WORD requested;
		int result;
	} cases[] = {
		{ 0x0101, 0 }, { 0x0202, 0 }, { 0x0001, WSAVERNOTSUPPORTED }, { 0x0100, WSAVERNOTSUPPORTED },
	};
	for (const auto &c : cases) {
		WSADATA data;
		memset(&data, 0xee, sizeof data);
		ASSERT_EQ(c.result, WSAStartup(c.requested, &data)) << std::hex << c.requested;
		if (c.result == 0) {
			EXPECT_EQ(0x0101, data.wVersion);
			EXPECT_EQ(0x0101, data.wHighVersion);
			EXPECT_STREQ("Running", data.szSystemStatus);
		}
		// A refused request counts for nothing.
		EXPECT_EQ(c.result == 0 ? 0 : SOCKET_ERROR, WSACleanup()) << std::hex << c.requested;
	}
}

TEST(WinsockStartup, OnlyTheLastCleanupEnds)
{
	WSADATA data;
	ASSERT_EQ(0, WSAStartup(0x0101, &data));
	ASSERT_EQ(0, WSAStartup(0x0101, &data));
	SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
	ASSERT_EQ(0, WSACleanup());
	EXPECT_EQ(0, WSAAsyncSelect(s, nullptr, 0, 0)) << "still started after one cleanup";
	EXPECT_EQ(0, closesocket(s));
	ASSERT_EQ(0, WSACleanup());
	EXPECT_EQ(INVALID_SOCKET, socket(AF_INET, SOCK_DGRAM, 0));
	EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());
}

TEST(WinsockErrors, ErrnoBecomesTheWinsockNumber)
{
	const struct {
		int error, winsock;
	} cases[] = {
		{ EINTR, WSAEINTR }, { EACCES, WSAEACCES }, { EPERM, WSAEACCES }, { EFAULT, WSAEFAULT },
		{ EINVAL, WSAEINVAL }, { EMFILE, WSAEMFILE }, { EWOULDBLOCK, WSAEWOULDBLOCK },
		{ EAGAIN, WSAEWOULDBLOCK }, { EINPROGRESS, WSAEWOULDBLOCK }, { EALREADY, WSAEALREADY },
		{ ENOTSOCK, WSAENOTSOCK }, { EDESTADDRREQ, WSAEDESTADDRREQ }, { EMSGSIZE, WSAEMSGSIZE },
		{ ENOPROTOOPT, WSAENOPROTOOPT }, { EPROTONOSUPPORT, WSAEPROTONOSUPPORT },
		{ EOPNOTSUPP, WSAEOPNOTSUPP }, { EAFNOSUPPORT, WSAEAFNOSUPPORT }, { EADDRINUSE, WSAEADDRINUSE },
		{ EADDRNOTAVAIL, WSAEADDRNOTAVAIL }, { ENETDOWN, WSAENETDOWN }, { ENETUNREACH, WSAENETUNREACH },
		{ ECONNABORTED, WSAECONNABORTED }, { ECONNRESET, WSAECONNRESET }, { EPIPE, WSAECONNRESET },
		{ ENOBUFS, WSAENOBUFS }, { EISCONN, WSAEISCONN }, { ENOTCONN, WSAENOTCONN },
		{ ETIMEDOUT, WSAETIMEDOUT }, { ECONNREFUSED, WSAECONNREFUSED }, { EHOSTUNREACH, WSAEHOSTUNREACH },
		{ ENOENT, WSAEINVAL },	// no counterpart
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.winsock, unixsock::ErrorFromErrno(c.error)) << strerror(c.error);
}

TEST(WinsockErrors, LastErrorBelongsToTheThread)
{
	WSASetLastError(WSAEMSGSIZE);
	int seen = -1;
	std::thread([&] {
		seen = WSAGetLastError();
		WSASetLastError(WSAECONNRESET);
	}).join();
	EXPECT_EQ(0, seen);
	EXPECT_EQ(WSAEMSGSIZE, WSAGetLastError());
}

TEST(WinsockBytes, NetworkOrderIsBigEndian)
{
	u_short port = htons(0x1234);
	uint32_t address = (uint32_t)htonl(0x7f000001);
	EXPECT_EQ(0, memcmp(&port, "\x12\x34", 2));
	EXPECT_EQ(0, memcmp(&address, "\x7f\x00\x00\x01", 4));
}

TEST_F(Winsock, AHandleThatIsNoSocketFailsNotASocket)
{
	SOCKET s = Open(SOCK_DGRAM);
	ASSERT_EQ(0, closesocket(s));
	char buffer[4];
	for (SOCKET handle : { s, (SOCKET)0 }) {
		EXPECT_EQ(SOCKET_ERROR, closesocket(handle));
		EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());
		EXPECT_EQ(SOCKET_ERROR, recv(handle, buffer, sizeof buffer, 0));
		EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());
	}
}

TEST_F(Winsock, BindToAPortInUseFailsAddressInUse)
{
	const struct {
		const char *holder;
		int type;
	} cases[] = { { "stream", SOCK_STREAM }, { "datagram", SOCK_DGRAM }, { "our datagram", SOCK_DGRAM } };
	for (const auto &c : cases) {
		int port;
		if (std::string(c.holder) == "our datagram")
			BoundDatagram(&port);
		else
			port = peer::LocalPort(Keep(peer::HoldPort(c.type == SOCK_STREAM, 0)));
		SOCKET s = Open(c.type);
		sockaddr_in a = Loopback(port);
		EXPECT_EQ(SOCKET_ERROR, bind(s, (sockaddr *)&a, sizeof a)) << c.holder;
		EXPECT_EQ(WSAEADDRINUSE, WSAGetLastError()) << c.holder;
	}
}

TEST_F(Winsock, ARefusedConnectPostsConnectWithTheError)
{
	SOCKET s = Open(SOCK_STREAM);
	ASSERT_EQ(0, WSAAsyncSelect(s, window, kNotice, kAllEvents));
	sockaddr_in a = Loopback(peer::UnusedPort());
	EXPECT_EQ(SOCKET_ERROR, connect(s, (sockaddr *)&a, sizeof a));
	EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
	EXPECT_EQ(Notice(s, FD_CONNECT, WSAECONNREFUSED), Next());
	EXPECT_EQ("none", Next(150));
}

TEST_F(Winsock, AnAcceptedConnectPostsConnectThenWriteOnce)
{
	int far;
	SOCKET s = Connected(&far);
	EXPECT_EQ("none", Next(150));
	EXPECT_EQ(5, send(s, "hello", 5, 0));
	EXPECT_EQ(5, peer::Drain(far));
	EXPECT_EQ("none", Next(150));
}

TEST_F(Winsock, ReadIsPostedOnceUntilTheNextRecv)
{
	int far;
	SOCKET s = Connected(&far);
	char buffer[64] = {};
	ASSERT_TRUE(peer::Send(far, "abcdef"));
	EXPECT_EQ(Notice(s, FD_READ), Next());
	ASSERT_TRUE(peer::Send(far, "ghi"));
	EXPECT_EQ("none", Next(150));
	EXPECT_EQ(2, recv(s, buffer, 2, 0));
	EXPECT_EQ(Notice(s, FD_READ), Next()) << "data remains after the recv";
	EXPECT_EQ(7, recv(s, buffer, sizeof buffer, 0));
	EXPECT_STREQ("cdefghi", buffer);
	EXPECT_EQ("none", Next(150));
	EXPECT_EQ(SOCKET_ERROR, recv(s, buffer, sizeof buffer, 0));
	EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
	EXPECT_EQ("none", Next(150));
}

TEST_F(Winsock, SelectingWithDataWaitingPostsReadAtOnce)
{
	int far;
	SOCKET stream = Connected(&far);
	ASSERT_TRUE(peer::Send(far, "abc"));
	EXPECT_EQ(Notice(stream, FD_READ), Next());
	ASSERT_EQ(0, WSAAsyncSelect(stream, window, kNotice, FD_READ));
	EXPECT_EQ(Notice(stream, FD_READ), Posted());

	int port, sender = Keep(peer::Datagram(&port));
	SOCKET datagram = BoundDatagram(&port);
	ASSERT_TRUE(peer::SendTo(sender, port, "request"));
	ASSERT_EQ(0, WSAAsyncSelect(datagram, window, kNotice, FD_READ));
	EXPECT_EQ(Notice(datagram, FD_READ), Posted());
	EXPECT_EQ("none", Next(150));
}

TEST_F(Winsock, ADatagramLongerThanTheBufferFailsMessageSizeAndIsConsumed)
{
	int port, sender = Keep(peer::Datagram(&port));
	SOCKET s = BoundDatagram(&port);
	ASSERT_TRUE(peer::SendTo(sender, port, "0123456789abcdef"));
	ASSERT_TRUE(peer::SendTo(sender, port, "next"));
	char buffer[11] = {};
	EXPECT_EQ(SOCKET_ERROR, recv(s, buffer, 10, 0));
	EXPECT_EQ(WSAEMSGSIZE, WSAGetLastError());
	EXPECT_STREQ("0123456789", buffer);
	EXPECT_EQ(4, recv(s, buffer, 10, 0));
	EXPECT_EQ(0, memcmp(buffer, "next", 4));
}

TEST_F(Winsock, AnOrderlyClosePostsCloseOnceTheDataIsRead)
{
	for (std::string data : { "", "xyz" }) {
		int far;
		SOCKET s = Connected(&far);
		if (!data.empty()) {
			ASSERT_TRUE(peer::Send(far, data));
		}
		peer::Close(far);
		peers.pop_back();
		char buffer[8];
		if (!data.empty()) {
			EXPECT_EQ(Notice(s, FD_READ), Next());
			EXPECT_EQ("none", Next(150)) << "data still waits";
			EXPECT_EQ(3, recv(s, buffer, sizeof buffer, 0));
		}
		EXPECT_EQ(Notice(s, FD_CLOSE, 0), Next()) << data;
		EXPECT_EQ("none", Next(150)) << data;
		EXPECT_EQ(0, recv(s, buffer, sizeof buffer, 0)) << data;
		EXPECT_EQ("none", Next(150)) << data;
	}
}

TEST_F(Winsock, AResetPostsCloseWithConnectionReset)
{
	int far;
	SOCKET s = Connected(&far);
	peer::Reset(far);
	peers.pop_back();
	EXPECT_EQ(Notice(s, FD_CLOSE, WSAECONNRESET), Next());
	EXPECT_EQ("none", Next(150));
}

TEST_F(Winsock, NotificationsStopWhenDeselectedReplacedOrClosed)
{
	const char *ways[] = { "no events", "replaced", "closed" };
	for (std::string way : ways) {
		int far;
		SOCKET s = Connected(&far);
		if (way == "no events") {
			ASSERT_EQ(0, WSAAsyncSelect(s, window, 0, 0));
		}
		if (way == "replaced") {
			ASSERT_EQ(0, WSAAsyncSelect(s, window, kOther, FD_WRITE));
			EXPECT_EQ(Notice(s, FD_WRITE, 0, kOther), Posted()) << "a connected stream can send";
		}
		if (way == "closed") {
			ASSERT_EQ(0, closesocket(s));
		}
		peer::Send(far, "data");
		EXPECT_EQ("none", Next(150)) << way;
		peer::Close(far);
		peers.pop_back();
		EXPECT_EQ("none", Next(150)) << way;
	}
}

// The notification stays queued, as on Windows, but names only the closed
// socket: the sockets opened after it, each closed at once, all differ.
TEST_F(Winsock, AClosedSocketsQueuedNotificationNamesNoLaterSocket)
{
	int port;
	SOCKET s = BoundDatagram(&port);
	ASSERT_EQ(0, WSAAsyncSelect(s, window, kNotice, FD_WRITE));
	ASSERT_EQ(0, closesocket(s));
	std::set<SOCKET> later;
	for (int i = 0; i < 200; i++) {
		SOCKET next = Open(i % 2 ? SOCK_STREAM : SOCK_DGRAM);
		EXPECT_NE(next, s) << "socket " << i << " after the close";
		later.insert(next);
		closesocket(next);
	}
	EXPECT_EQ(later.size(), 200u) << "a handle came back";
	EXPECT_EQ(Notice(s, FD_WRITE), Posted());
	char buffer[8];
	EXPECT_EQ(SOCKET_ERROR, recv(s, buffer, sizeof buffer, 0));
	EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());
}

// A closed datagram socket may serve again as the next one: whatever it was
// left with, the next is as new, and a port the program chose is free.
TEST_F(Winsock, ADatagramSocketOpenedAfterAnotherIsNew)
{
	const char *cases[] = { "broadcasting to one adapter", "a datagram waiting", "bound to its own port" };
	for (std::string c : cases) {
		SOCKET fresh = Open(SOCK_DGRAM), s = Open(SOCK_DGRAM);
		int port, sender = Keep(peer::Datagram(&port)), on = 1;
		int held = peer::HoldPort(false, 0), own = peer::LocalPort(held);
		peer::Close(held);
		sockaddr_in at = c == "bound to its own port" ? Address(INADDR_ANY, own) : Address(INADDR_ANY, 0);
		ASSERT_EQ(0, bind(s, (sockaddr *)&at, sizeof at)) << c;
		ASSERT_EQ(0, WSAAsyncSelect(s, window, kNotice, FD_READ));
		ASSERT_TRUE(peer::SendTo(sender, peer::LocalPort((int)s), "datagram")) << c;
		char buffer[16];
		// The datagram's adapter is the one a limited broadcast leaves by.
		if (c != "a datagram waiting") {
			ASSERT_EQ(8, recv(s, buffer, sizeof buffer, 0));
		}
		if (c == "broadcasting to one adapter") {
			ASSERT_EQ(0, setsockopt(s, SOL_SOCKET, SO_BROADCAST, (const char *)&on, sizeof on));
			sockaddr_in broadcast = Address(INADDR_BROADCAST, 68);
			ASSERT_EQ(0, connect(s, (sockaddr *)&broadcast, sizeof broadcast));
		}
		int identity = peer::Identity((int)s);
		ASSERT_EQ(0, closesocket(s));
		SOCKET next = Open(SOCK_DGRAM);
		EXPECT_EQ(peer::State((int)fresh), peer::State((int)next)) << c;
		if (c == "broadcasting to one adapter") {
			EXPECT_EQ(identity, peer::Identity((int)next)) << "the closed socket serves again";
		} else if (c == "bound to its own port") {
			EXPECT_LE(0, Keep(peer::HoldPort(false, own))) << "the port is free again";
		}
		sockaddr_in any = Address(INADDR_ANY, 0);
		ASSERT_EQ(0, bind(next, (sockaddr *)&any, sizeof any));
		ASSERT_EQ(0, WSAAsyncSelect(next, window, kNotice, FD_READ));
		EXPECT_EQ("none", Next(150)) << c;
		closesocket(fresh);
		closesocket(next);
	}
}

TEST_F(Winsock, ASendThatWouldBlockPostsWriteOnceThereIsRoom)
{
	int far;
	SOCKET s = Connected(&far, 4096, 4096);
	static char chunk[16384];
	int result = 0;
	for (int i = 0; i < 2000 && result != SOCKET_ERROR; i++)
		result = send(s, chunk, sizeof chunk, 0);
	ASSERT_EQ(SOCKET_ERROR, result) << "the stream never filled";
	ASSERT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
	EXPECT_EQ("none", Next(150)) << "still full";

	std::string notice = "none";
	gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
	while (notice == "none" && g_get_monotonic_time() < deadline) {
		peer::Drain(far);
		notice = Next(50);
	}
	EXPECT_EQ(Notice(s, FD_WRITE), notice);
	EXPECT_EQ("none", Next(150));
	EXPECT_EQ(1, send(s, "x", 1, 0));
}

TEST_F(Winsock, CleanupClosesEverySocket)
{
	int far, port;
	SOCKET stream = Connected(&far);
	BoundDatagram(&port);
	ASSERT_EQ(0, WSACleanup());
	EXPECT_TRUE(peer::SeesEnd(far, 2000));
	Keep(peer::HoldPort(false, port));	// the port is free again
	peer::Send(far, "late");
	EXPECT_EQ("none", Next(150));
	char buffer[8];
	EXPECT_EQ(SOCKET_ERROR, recv(stream, buffer, sizeof buffer, 0));
	EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());
}

// Nothing is ever sent: a connected datagram socket only names its peer.
TEST_F(Winsock, ADatagramSocketMayConnectToBroadcastOnceAllowed)
{
	SOCKET s = Open(SOCK_DGRAM);
	sockaddr_in any = Address(INADDR_ANY, 0);
	ASSERT_EQ(0, bind(s, (sockaddr *)&any, sizeof any));
	ASSERT_EQ(0, WSAAsyncSelect(s, window, kNotice, FD_WRITE));
	EXPECT_EQ(Notice(s, FD_WRITE), Posted()) << "a datagram socket can send at once";

	sockaddr_in broadcast = Address(INADDR_BROADCAST, 68);
	int refused = connect(s, (sockaddr *)&broadcast, sizeof broadcast) == 0 ? 0 : WSAGetLastError();
	int on = 1;
	EXPECT_EQ(0, setsockopt(s, SOL_SOCKET, SO_BROADCAST, (const char *)&on, sizeof on));
	EXPECT_TRUE(peer::Broadcasting((int)s));
	EXPECT_EQ(SOCKET_ERROR, setsockopt(s, SOL_SOCKET, 0x0004, (const char *)&on, sizeof on));
	EXPECT_EQ(WSAENOPROTOOPT, WSAGetLastError());
	if (refused == WSAENETUNREACH)
		GTEST_SKIP() << "no route for 255.255.255.255 here";
	EXPECT_EQ(WSAEACCES, refused);
	EXPECT_EQ(0, connect(s, (sockaddr *)&broadcast, sizeof broadcast));
	EXPECT_EQ("none", Next(150)) << "FD_WRITE came once";
}

TEST_F(Winsock, AWaitingEventDoesNotSpin)
{
	const char *cases[] = { "stream data", "stream data and end", "datagram", "unconnected stream",
				"data for a deselected stream" };
	for (std::string c : cases) {
		if (c == "datagram") {
			int port, sender = Keep(peer::Datagram(&port));
			SOCKET s = BoundDatagram(&port);
			ASSERT_EQ(0, WSAAsyncSelect(s, window, kNotice, kAllEvents));
			EXPECT_EQ(Notice(s, FD_WRITE), Posted());
			ASSERT_TRUE(peer::SendTo(sender, port, "request"));
			EXPECT_EQ(Notice(s, FD_READ), Next());
		} else if (c == "unconnected stream") {
			ASSERT_EQ(0, WSAAsyncSelect(Open(SOCK_STREAM), window, kNotice, kAllEvents));
		} else {
			int far;
			SOCKET s = Connected(&far);
			if (c == "data for a deselected stream") {
				ASSERT_EQ(0, WSAAsyncSelect(s, window, 0, 0));
			}
			ASSERT_TRUE(peer::Send(far, "data"));
			if (c == "stream data and end") {
				peer::Close(far);
				peers.pop_back();
			}
			EXPECT_EQ(c == "data for a deselected stream" ? "none" : Notice(s, FD_READ), Next(500)) << c;
		}
		double cpu = CpuMilliseconds();
		int wakeups = WakeupsWithin(300);
		cpu = CpuMilliseconds() - cpu;
		EXPECT_EQ("none", Posted()) << c;
		EXPECT_LT(wakeups, 50) << c;
		EXPECT_LT(cpu, 50.0) << c;
	}
}

}
