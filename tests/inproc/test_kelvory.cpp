// Kelvory in one process with the platform: started as WinMain starts it,
// driven through the test-driving interface, with its BOOTP traffic on real
// sockets in the test network's tool namespace (run.sh). The checks are what
// the window draws, what goes on the wire, what the log says and which boxes
// show, on the paths that end-to-end tests cannot provoke on demand.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include "bootp_request.h"
#include "kelvory.h"
#include "msglog.h"
#include "ended.h"
#include "ink.h"
#include "prompt.h"
#include "testing.h"
#include "wire.h"

static HINSTANCE const instance = (HINSTANCE)0x400000;
static HWND mainWindow;
static HACCEL accelerators;
static std::vector<PaintedText> startRuns;	// the log as first drawn
static ScreenPixels startPixels;		// and as it first showed
static int devicePort = -1;	// port 68 on the device's side: sends the requests, hears the replies

static const unsigned char DEVICE[6] = { 0x02, 0xc4, 0x5b, 0x00, 0x00, 0x01 };
static const uint32_t TARGET_IP = 0x0ad50009;	// 10.213.0.9
static const uint32_t HOST_IP = 0x0ad50001;	// 10.213.0.1

static bool PumpFor(const std::function<bool()> &done, int milliseconds = 5000)
{
	return PumpUntil(done, milliseconds, accelerators);
}

static void Pump(void)
{
	PumpUntilIdle(accelerators);
}

// At most one message: the next one queued.
static void DispatchNext(void)
{
	int calls = 0;
	PumpUntil([&] { return calls++ > 0; }, 1000, accelerators);
}

static void Settle(uint32_t store)
{
	memcpy(bootpSettings.ethernetAddress, DEVICE, sizeof DEVICE);
	bootpSettings.targetIp = TARGET_IP;
	bootpSettings.hostIp = HOST_IP;
	bootpSettings.storeAddress = store;
}

static std::string Request(const unsigned char mac[6], unsigned char xid, uint32_t stored, int length = BOOTP_MESSAGE_SIZE)
{
	unsigned char b[BOOTP_BUFFER_SIZE];

	if (stored)
		MakeRequest(b, mac, { OPT_VENDOR, 6, SUBOPT_STORED_ADDRESS, 4, (unsigned char)(stored >> 24),
				      (unsigned char)(stored >> 16), (unsigned char)(stored >> 8), (unsigned char)stored, OPT_END });
	else
		MakeRequest(b, mac, { OPT_END });
	b[BOOTP_XID] = xid;
	return std::string((const char *)b, (size_t)length);
}

static bool SendRequest(const std::string &request)
{
	return wire::SendTo(devicePort, wire::BROADCAST, 67, request);
}

// Every datagram that has reached the device's port 68 by now.
static std::vector<std::string> Broadcasts(int wait = 0)
{
	std::vector<std::string> got;
	std::string d;

	while (wire::Receive(devicePort, &d, got.empty() ? wait : 0))
		got.push_back(d);
	return got;
}

static std::vector<std::string> Replies(const std::vector<std::string> &datagrams)
{
	std::vector<std::string> replies;
	for (const std::string &d : datagrams)
		if (d.size() > BOOTP_OP && (unsigned char)d[BOOTP_OP] == BOOTREPLY)
			replies.push_back(d);
	return replies;
}

// The replies that reach the device within the timeout, once the first has:
// a reply held on the link comes after the datagrams queued before it.
static std::vector<std::string> RepliesWithin(int timeout)
{
	std::vector<std::string> replies;
	gint64 end = g_get_monotonic_time() + timeout * 1000LL;

	while (replies.empty() && g_get_monotonic_time() < end)
		replies = Replies(Broadcasts((int)((end - g_get_monotonic_time()) / 1000)));
	return replies;
}

static std::string LogLine(int i)
{
	return std::string(messageLog.lines[i], (size_t)messageLog.lengths[i]);
}

// The log as the last WM_PAINT drew it: the system font, 20 pixels apart.
static void ExpectDrawnLog(const std::vector<std::string> &lines, const std::vector<PaintedText> &runs, const std::string &what)
{
	ASSERT_EQ(runs.size(), lines.size()) << what;
	for (size_t i = 0; i < lines.size(); i++) {
		EXPECT_EQ(runs[i].text, lines[i]) << what << ", line " << i;
		EXPECT_EQ(runs[i].x, 10) << what << ", line " << i;
		EXPECT_EQ(runs[i].y, 5 + 20 * (int)i) << what << ", line " << i;
		EXPECT_FALSE(runs[i].fixedFont) << what << ", line " << i;
	}
}

// Message boxes are answered at once, and remembered.
struct BoxRecorder {
	std::vector<BoxShown> boxes;
	std::function<void()> whileOpen;

	BoxRecorder()
	{
		WhenModalIdle([this](HWND dialog) {
			BoxShown box;
			if (dialog) {
				EndDialog(dialog, IDCANCEL);
				return;
			}
			if (MessageBoxOpen(&box))
				boxes.push_back(box);
			if (whileOpen)
				whileOpen();
			AnswerMessageBox();
		});
	}
	~BoxRecorder()
	{
		WhenModalIdle(nullptr);
	}
};

static std::string BoxTexts(const std::vector<BoxShown> &boxes)
{
	std::string all;
	for (const BoxShown &b : boxes)
		all += "[" + b.caption + ": " + b.text + "]";
	return all;
}

TEST(KelvoryLog, DrawsGettingStartedAtStart)
{
	static const char *const lines[] = {
		"Getting Started: ",
		"    Open the File Menu and Configure.  Select OK to apply the",
		"    configuration.  Attach the Quorlan to the network and",
		"    apply power.  Do NOT remove power while Storing or Erasing.",
	};
	ExpectDrawnLog(std::vector<std::string>(lines, lines + 4), startRuns, "the first paint");
}

TEST(KelvoryLog, DrawsEachRequestAndAnswersTheDevice)
{
	static const struct {
		const char *name;
		unsigned char mac[6];
		uint32_t stored, store;
		const char *first, *second;
		int command;	// of the reply, 0 for none
	} cases[] = {
		{ "stored already", { 0x02, 0xc4, 0x5b, 0, 0, 1 }, TARGET_IP, 1, "Request From:  02:c4:5b:00:00:01",
		  "Address 10.213.0.9 stored.", STORE_CMD_STORE },
		{ "another address stored", { 0x02, 0xc4, 0x5b, 0, 0, 1 }, 0x0ad500fe, 1, "Request From:  02:c4:5b:00:00:01",
		  "...Storing address 10.213.0.9", STORE_CMD_STORE },
		{ "erasing", { 0x02, 0xc4, 0x5b, 0, 0, 1 }, TARGET_IP, 0, "Request From:  02:c4:5b:00:00:01",
		  "...Erasing Stored address", STORE_CMD_ERASE },
		{ "erased", { 0x02, 0xc4, 0x5b, 0, 0, 1 }, 0, 0, "Request From:  02:c4:5b:00:00:01", "Address erased.",
		  STORE_CMD_ERASE },
		{ "another device", { 0x02, 0xc4, 0x5b, 0xab, 0xcd, 0xef }, 0, 1, "Request From:  02:c4:5b:ab:cd:ef",
		  "Ethernet address does not match.  IP not assigned.", 0 },
	};

	for (const auto &c : cases) {
		Pump();
		Broadcasts();
		Settle(c.store);
		LogPrintf("-- %s --", c.name);
		std::vector<std::string> expected = { LogLine(2), LogLine(3), c.first, c.second };
		ASSERT_TRUE(SendRequest(Request(c.mac, 0x5a, c.stored))) << c.name;
		std::vector<std::string> got;
		bool done = PumpFor([&] {
			for (const std::string &d : Broadcasts())
				got.push_back(d);
			return LogLine(3) == c.second && replySocket == INVALID_SOCKET && (!c.command || !got.empty());
		});
		EXPECT_TRUE(done) << c.name << ": last log line \"" << LogLine(3) << "\"";
		Pump();
		ExpectDrawnLog(expected, PaintedTexts(mainWindow), c.name);
		if (!c.command) {
			for (const std::string &d : Broadcasts(200))
				got.push_back(d);
			EXPECT_TRUE(got.empty()) << c.name << ": " << got.size() << " datagrams";
			continue;
		}
		ASSERT_EQ(got.size(), 1u) << c.name;
		const unsigned char *r = (const unsigned char *)got[0].data();
		ASSERT_EQ(got[0].size(), (size_t)BOOTP_MESSAGE_SIZE) << c.name;
		EXPECT_EQ(r[BOOTP_OP], BOOTREPLY) << c.name;
		EXPECT_EQ(r[BOOTP_XID], 0x5a) << c.name;
		EXPECT_EQ(GetBootpAddress(r + BOOTP_YIADDR), TARGET_IP) << c.name;
		EXPECT_EQ(GetBootpAddress(r + BOOTP_SIADDR), HOST_IP) << c.name;
		EXPECT_EQ(r[BOOTP_VEND + 8], c.command) << c.name;
	}
}

// The log as an assistive technology should read it: each line drawn, in
// order, and a line feed (the log's text is ASCII).
static std::string DrawnText(void)
{
	std::string text;

	for (const PaintedText &run : PaintedTexts(mainWindow))
		if (!run.text.empty())
			text += run.text + "\n";
	return text;
}

static std::string Listed(const std::vector<TextChange> &changes)
{
	std::string s;

	for (const TextChange &c : changes)
		s += std::string(1, c.kind) + std::to_string(c.offset) + " " + c.text;
	return s;
}

// Until the log ends with the request's two lines, drawn and read alike.
static void SendAndRead(const unsigned char mac[6], uint32_t stored, const char *last)
{
	char from[64];

	snprintf(from, sizeof from, "Request From:  %02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
		 mac[4], mac[5]);
	ASSERT_TRUE(SendRequest(Request(mac, 0x31, stored)));
	EXPECT_TRUE(PumpFor([&] { return LogLine(2) == from && LogLine(3) == last && replySocket == INVALID_SOCKET; }))
		<< LogLine(2) << " / " << LogLine(3);
	EXPECT_TRUE(PumpFor([] { return AccessibleText(mainWindow) == DrawnText(); }))
		<< "reads \"" << AccessibleText(mainWindow) << "\", drawn \"" << DrawnText() << "\"";
	Broadcasts(100);
}

// A screen reader reads the log as drawn and is told of the lines that a
// request adds and those that scroll away, not of the whole log again. A
// repaint, or a request that leaves the log as it was, tells it nothing.
TEST(KelvoryAccessible, ToldOfTheNewLogLinesAlone)
{
	static const unsigned char other[6] = { 0x02, 0xc4, 0x5b, 0x00, 0x00, 0x77 };
	static const char *const noMatch = "Ethernet address does not match.  IP not assigned.";

	Pump();
	Broadcasts();
	Settle(1);
	SendAndRead(other, 0, noMatch);
	std::string before = AccessibleText(mainWindow);
	TextChangesTold(mainWindow);
	SendAndRead(DEVICE, TARGET_IP, "Address 10.213.0.9 stored.");
	std::vector<std::string> lines;
	for (size_t at = 0, end; (end = before.find('\n', at)) != std::string::npos; at = end + 1)
		lines.push_back(before.substr(at, end + 1 - at));
	ASSERT_EQ(lines.size(), 4u) << before;
	int kept = (int)(lines[2].size() + lines[3].size()), added = (int)strlen("Request From:  02:c4:5b:00:00:01\n");
	EXPECT_EQ(Listed(TextChangesTold(mainWindow)),
		  Listed({ { '-', (int)lines[0].size(), lines[1], 0 }, { '-', 0, lines[0], 0 },
			   { '+', kept, "Request From:  02:c4:5b:00:00:01\n", 0 },
			   { '+', kept + added, "Address 10.213.0.9 stored.\n", 0 } }));

	// The same request twice fills the log; a third leaves it as it is.
	SendAndRead(other, 0, noMatch);
	ASSERT_TRUE(SendRequest(Request(other, 0x31, 0)));
	EXPECT_TRUE(PumpFor([] { return LogLine(0) == LogLine(2) && AccessibleText(mainWindow) == DrawnText(); }));
	TextChangesTold(mainWindow);
	InvalidateRect(mainWindow, nullptr, TRUE);
	UpdateWindow(mainWindow);
	ASSERT_TRUE(SendRequest(Request(other, 0x31, 0)));
	PumpFor([] { return false; }, 300);
	EXPECT_EQ(Listed(TextChangesTold(mainWindow)), "");
}

// A screen reader asks where the log and each character that it reads are on
// the screen; the answers follow the window when it moves.
TEST(KelvoryAccessible, PlacesOnTheScreenFollowTheWindow)
{
	RECT window, moved, first, box, area, areaMoved;

	Pump();
	ASSERT_TRUE(RectOnScreen(mainWindow, &window));
	ASSERT_TRUE(AccessibleCharacterBox(mainWindow, 0, &first, true));
	ASSERT_TRUE(AccessibleAreaOnScreen(mainWindow, &area));
	EXPECT_TRUE(first.left >= area.left && first.top >= area.top && first.right <= area.right &&
		    first.bottom <= area.bottom);
	SetWindowPos(mainWindow, nullptr, window.left + 40, window.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
	ASSERT_TRUE(PumpFor([&] { return RectOnScreen(mainWindow, &moved) && moved.top != window.top; }));
	Pump();
	ASSERT_TRUE(AccessibleCharacterBox(mainWindow, 0, &box, true));
	ASSERT_TRUE(AccessibleAreaOnScreen(mainWindow, &areaMoved));
	EXPECT_EQ(box.left - first.left, moved.left - window.left);
	EXPECT_EQ(box.top - first.top, moved.top - window.top);
	EXPECT_EQ(areaMoved.left - area.left, moved.left - window.left);
	EXPECT_EQ(areaMoved.top - area.top, moved.top - window.top);
	SetWindowPos(mainWindow, nullptr, window.left, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
	PumpFor([&] { return RectOnScreen(mainWindow, &moved) && moved.top == window.top; });
}

// Requests from two strangers in turn change the log with every one: what a
// screen reader is told comes at most once a frame, and ends as drawn.
TEST(KelvoryAccessible, AFloodThatChangesTheLogIsToldAtMostOnceAFrame)
{
	static const unsigned char strangers[2][6] = { { 0x02, 0xc4, 0x5b, 0x00, 0x00, 0x78 },
						       { 0x02, 0xc4, 0x5b, 0x00, 0x00, 0x79 } };

	Pump();
	Settle(1);
	AccessibleText(mainWindow);
	TextChangesTold(mainWindow);
	int frames = FramesDrawn(mainWindow), sent = 0;
	for (int i = 0; i < 2000; i++)
		sent += SendRequest(Request(strangers[i % 2], 0x40, 0));
	PumpFor([] { return false; }, 1000);
	Pump();
	frames = FramesDrawn(mainWindow) - frames;
	std::vector<TextChange> changes = TextChangesTold(mainWindow);
	int inserted = (int)std::count_if(changes.begin(), changes.end(), [](const TextChange &c) { return c.kind == '+'; });
	printf("%d requests sent, %d frames drawn, %d lines told as inserted\n", sent, frames, inserted);
	EXPECT_GT(inserted, 0);
	// Each announcement inserts at most the two lines of a request.
	EXPECT_LE(inserted, 2 * (frames + 2));
	EXPECT_EQ(AccessibleText(mainWindow), DrawnText());
}

// Two notifications are queued for the server socket before either is
// handled: the first opens the reply, the second meets it pending.
TEST(KelvoryResponder, QueuedReadWaitsWhileReplyPending)
{
	Pump();
	Broadcasts();
	Settle(1);
	WSAAsyncSelect(serverSocket, mainWindow, 0, 0);	// only the test's notifications count
	ASSERT_TRUE(SendRequest(Request(DEVICE, 0xa1, 0)));
	ASSERT_TRUE(SendRequest(Request(DEVICE, 0xb2, 0, 310)));
	ASSERT_EQ(wire::PeekLength((int)serverSocket), BOOTP_MESSAGE_SIZE);
	LPARAM read = WSAMAKESELECTREPLY(FD_READ, 0);
	PostMessageA(mainWindow, WM_BOOTP_SERVER, serverSocket, read);
	PostMessageA(mainWindow, WM_BOOTP_SERVER, serverSocket, read);
	ASSERT_TRUE(PumpFor([] { return replySocket != INVALID_SOCKET; })) << "no reply became due";

	// A repaint now would draw the marker.
	std::vector<PaintedText> before = PaintedTexts(mainWindow);
	MessageLog kept = messageLog;
	strcpy(messageLog.lines[0], "not to be drawn");
	messageLog.lengths[0] = (int)strlen(messageLog.lines[0]);
	DispatchNext();
	std::vector<PaintedText> after = PaintedTexts(mainWindow);
	std::vector<std::string> beforeTexts, afterTexts;
	for (const PaintedText &t : before)
		beforeTexts.push_back(t.text);
	for (const PaintedText &t : after)
		afterTexts.push_back(t.text);
	EXPECT_EQ(afterTexts, beforeTexts) << "the window was repainted";
	EXPECT_EQ(wire::PeekLength((int)serverSocket), 310) << "the second datagram was read";
	EXPECT_NE(replySocket, INVALID_SOCKET);
	EXPECT_EQ(memcmp(messageLog.lines[1], kept.lines[1], sizeof kept.lines[1]), 0) << "the log changed";
	messageLog = kept;

	std::vector<std::string> replies;
	bool done = PumpFor([&] {
		for (const std::string &d : Replies(Broadcasts()))
			replies.push_back(d);
		return replies.size() >= 2 && replySocket == INVALID_SOCKET;
	});
	EXPECT_TRUE(done) << replies.size() << " replies";
	ASSERT_EQ(replies.size(), 2u);
	EXPECT_EQ((unsigned char)replies[0][BOOTP_XID], 0xa1) << "the first request was answered second";
	EXPECT_EQ((unsigned char)replies[1][BOOTP_XID], 0xb2) << "the waiting request was not answered after the reply";
	EXPECT_EQ(wire::PeekLength((int)serverSocket), -1);
}

// Holds the frames that leave on the tool's link in a slow token bucket, so
// that a socket's send buffer stays full for a while.
class LinkHold {
public:
	LinkHold()
	{
		const char *link = getenv("TOOL_LINK");
		if (link)
			device = link;
		held = !device.empty() &&
		       wire::Shell("tc qdisc replace dev " + device + " root tbf rate 8kbit burst 400 latency 30s") == 0;
	}
	~LinkHold()
	{
		if (held)
			wire::Shell("tc qdisc del dev " + device + " root");
	}
	bool held = false;
	std::string device;
};

// A reply is due, and its socket's send buffer is full of other datagrams
// before its FD_WRITE is handled: the send would block.
static void PendReplyBehindFullBuffer(unsigned char xid, int *fillers)
{
	Pump();
	Broadcasts();
	Settle(1);
	ASSERT_TRUE(SendRequest(Request(DEVICE, xid, 0)));
	ASSERT_TRUE(PumpFor([] { return replySocket != INVALID_SOCKET; })) << "no reply became due";
	ASSERT_TRUE(wire::SetSendBuffer((int)replySocket, 1));
	*fillers = wire::FillSendBuffer((int)replySocket, std::string(BOOTP_MESSAGE_SIZE, '\xee'), 64);
	ASSERT_GT(*fillers, 0) << "the reply socket's send buffer never filled";
	DispatchNext();	// the FD_WRITE queued when the socket opened
	ASSERT_NE(replySocket, INVALID_SOCKET) << "the reply went out at once";
	ASSERT_TRUE(Replies(Broadcasts(100)).empty());
}

TEST(KelvoryResponder, ReplyThatWouldBlockGoesOutWholeAtNextWrite)
{
	LinkHold hold;
	if (!hold.held)
		GTEST_FAIL() << "cannot hold frames on the tool's link (TOOL_LINK=" << hold.device << ")";
	BoxRecorder recorder;
	int fillers = 0;
	PendReplyBehindFullBuffer(0xc3, &fillers);
	if (HasFatalFailure())
		return;
	EXPECT_TRUE(PumpFor([] { return replySocket == INVALID_SOCKET; }, 15000)) << "the reply never went out";
	std::vector<std::string> replies = RepliesWithin(15000);
	ASSERT_EQ(replies.size(), 1u) << fillers << " fillers";
	EXPECT_EQ(replies[0].size(), (size_t)BOOTP_MESSAGE_SIZE);
	EXPECT_EQ((unsigned char)replies[0][BOOTP_XID], 0xc3);
	EXPECT_EQ(GetBootpAddress((const unsigned char *)replies[0].data() + BOOTP_SIADDR), HOST_IP);
	EXPECT_TRUE(recorder.boxes.empty()) << BoxTexts(recorder.boxes);
}

// The box shows the thread's last WinSock error, which a notification's
// error word does not set; the event is handled once the box is closed.
TEST(KelvoryResponder, ServerErrorBoxComesFirstThenTheReadIsHandled)
{
	static const struct {
		const char *name;
		WORD error;
		int lastError;
		const char *text;
	} cases[] = {
		{ "reset", WSAECONNRESET, WSAECONNRESET, "BootpServer() WinSock error (10054)" },
		{ "network down, last error would block", WSAENETDOWN, WSAEWOULDBLOCK, "BootpServer() WinSock error (10035)" },
	};

	for (const auto &c : cases) {
		Pump();
		Broadcasts();
		Settle(1);
		LogPrintf("-- %s --", c.name);
		WSAAsyncSelect(serverSocket, mainWindow, 0, 0);	// the test's notification is the only one
		ASSERT_TRUE(SendRequest(Request(DEVICE, 0xd4, 0))) << c.name;
		int waitingAtBox = 0;
		std::string logAtBox;
		BoxRecorder recorder;
		recorder.whileOpen = [&] {
			waitingAtBox = wire::PeekLength((int)serverSocket);
			logAtBox = LogLine(3);
		};
		WSASetLastError(c.lastError);
		PostMessageA(mainWindow, WM_BOOTP_SERVER, serverSocket, WSAMAKESELECTREPLY(FD_READ, c.error));
		std::vector<std::string> replies;
		bool done = PumpFor([&] {
			for (const std::string &d : Replies(Broadcasts()))
				replies.push_back(d);
			return !replies.empty() && replySocket == INVALID_SOCKET;
		});
		ASSERT_EQ(recorder.boxes.size(), 1u) << c.name << ": " << BoxTexts(recorder.boxes);
		EXPECT_EQ(recorder.boxes[0].text, c.text) << c.name;
		EXPECT_EQ(recorder.boxes[0].caption, "Error") << c.name;
		EXPECT_TRUE(recorder.boxes[0].errorIcon) << c.name;
		EXPECT_EQ(waitingAtBox, BOOTP_MESSAGE_SIZE) << c.name << ": the datagram was read before the box";
		EXPECT_EQ(logAtBox, "-- " + std::string(c.name) + " --") << c.name;
		EXPECT_TRUE(done) << c.name << ": the request was not answered after the box";
		EXPECT_EQ(LogLine(2), "Request From:  02:c4:5b:00:00:01") << c.name;
	}
}

TEST(KelvoryResponder, ResponseErrorBoxComesFirstThenTheReplyGoesOut)
{
	LinkHold hold;
	if (!hold.held)
		GTEST_FAIL() << "cannot hold frames on the tool's link (TOOL_LINK=" << hold.device << ")";
	int fillers = 0;
	PendReplyBehindFullBuffer(0xe5, &fillers);
	if (HasFatalFailure())
		return;
	// From here on the test's notification is the reply socket's only one.
	WSAAsyncSelect(replySocket, mainWindow, 0, 0);
	ASSERT_TRUE(wire::WaitWritable((int)replySocket, 15000)) << "the link never let the fillers go";
	size_t repliesAtBox = 99;
	BoxRecorder recorder;
	recorder.whileOpen = [&] { repliesAtBox = Replies(Broadcasts()).size(); };
	WSASetLastError(WSAECONNRESET);
	PostMessageA(mainWindow, WM_BOOTP_RESPONSE, replySocket, WSAMAKESELECTREPLY(FD_WRITE, WSAECONNRESET));
	EXPECT_TRUE(PumpFor([] { return replySocket == INVALID_SOCKET; })) << "the reply never went out";
	ASSERT_EQ(recorder.boxes.size(), 1u) << BoxTexts(recorder.boxes);
	EXPECT_EQ(recorder.boxes[0].text, "BootpResponse1() WinSock error (10054)");
	EXPECT_EQ(recorder.boxes[0].caption, "Error");
	EXPECT_TRUE(recorder.boxes[0].errorIcon);
	EXPECT_EQ(repliesAtBox, 0u) << "the reply went out before the box";
	std::vector<std::string> replies = RepliesWithin(15000);
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(replies[0].size(), (size_t)BOOTP_MESSAGE_SIZE);
	EXPECT_EQ((unsigned char)replies[0][BOOTP_XID], 0xe5);
}

// Each way of failing to open the reply socket is undone while its box is up.
static long savedLimit;
static void LinkDown(void)
{
	wire::Shell(std::string("ip link set down dev ") + getenv("TOOL_LINK"));
}
// Until the link has its carrier again, the device's next request is lost.
static void LinkUp(void)
{
	std::string link = getenv("TOOL_LINK");
	wire::Shell("ip link set up dev " + link + "; for i in $(seq 50); do ip -o link show dev " + link +
		    " | grep -q 'state UP' && break; sleep 0.1; done");
}
// The datagram socket that the platform keeps from the last reply is taken too.
static SOCKET held;
static void NoDescriptor(void)
{
	held = socket(AF_INET, SOCK_DGRAM, 0);
	savedLimit = wire::SetDescriptorLimit(wire::LowestFreeDescriptor());
}
static void DescriptorsBack(void)
{
	wire::SetDescriptorLimit(savedLimit);
	closesocket(held);
}

TEST(KelvoryResponder, ReplySocketThatCannotOpenIsReportedAndListeningGoesOn)
{
	static const struct {
		const char *name;
		void (*fail)(void), (*undo)(void);
		const char *text;
	} cases[] = {
		{ "the request's adapter went down", LinkDown, LinkUp, "Unable to open bootp response socket (10051)" },
		{ "no descriptor left", NoDescriptor, DescriptorsBack, "Unable to open bootp response socket (10024)" },
	};

	ASSERT_NE(getenv("TOOL_LINK"), nullptr) << "run through tests/inproc/run.sh";
	for (const auto &c : cases) {
		Pump();
		Broadcasts();
		Settle(1);
		ASSERT_TRUE(SendRequest(Request(DEVICE, 0xf6, 0))) << c.name;
		bool undone = false;
		BoxRecorder recorder;
		recorder.whileOpen = [&] {
			if (!undone)
				c.undo();
			undone = true;
		};
		c.fail();
		PumpFor([&] { return !recorder.boxes.empty(); });
		if (!undone)
			c.undo();
		Pump();
		ASSERT_EQ(recorder.boxes.size(), 1u) << c.name << ": " << BoxTexts(recorder.boxes);
		EXPECT_EQ(recorder.boxes[0].text, c.text) << c.name;
		EXPECT_EQ(recorder.boxes[0].caption, "Error") << c.name;
		EXPECT_TRUE(recorder.boxes[0].errorIcon) << c.name;
		EXPECT_EQ(replySocket, INVALID_SOCKET) << c.name;
		EXPECT_EQ(LogLine(3), "...Storing address 10.213.0.9") << c.name;

		ASSERT_TRUE(SendRequest(Request(DEVICE, 0xf7, 0))) << c.name;
		std::vector<std::string> replies;
		bool answered = PumpFor([&] {
			for (const std::string &d : Replies(Broadcasts()))
				replies.push_back(d);
			return !replies.empty() && replySocket == INVALID_SOCKET;
		});
		EXPECT_TRUE(answered) << c.name << ": the next request went unanswered";
		ASSERT_EQ(replies.size(), 1u) << c.name;
		EXPECT_EQ((unsigned char)replies[0][BOOTP_XID], 0xf7) << c.name;
	}
}

// Centred over the main window, then moved into the work area.
// The display server's notice of a new monitor layout reaches the window
// as WM_DISPLAYCHANGE with the colour depth, which is never 0 here.
TEST(KelvoryDialogs, DisplayChangeShowsItsBoxWithTheProgramName)
{
	Pump();
	BoxRecorder recorder;
	g_signal_emit_by_name(gdk_screen_get_default(), "monitors-changed");
	PumpFor([&] { return !recorder.boxes.empty(); });
	ASSERT_EQ(recorder.boxes.size(), 1u) << BoxTexts(recorder.boxes);
	EXPECT_EQ(recorder.boxes[0].text, "Display Changed");
	EXPECT_EQ(recorder.boxes[0].caption, "Kelvory");
	EXPECT_FALSE(recorder.boxes[0].errorIcon);
}

static std::string Text(const RECT &r)
{
	return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
	       std::to_string(r.bottom - r.top);
}

// A rectangle in the program's pixels as it should show on the screen.
static RECT Shown(const RECT &r)
{
	int left = ink::Shown(r.left), top = ink::Shown(r.top);
	return RECT { left, top, left + ink::Shown(r.right - r.left), top + ink::Shown(r.bottom - r.top) };
}

// Within a pixel or two: the program's pixels are whole, the screen's too.
static bool Near(const RECT &a, const RECT &b)
{
	return abs(a.left - b.left) <= 2 && abs(a.top - b.top) <= 2 && abs(a.right - b.right) <= 2 &&
	       abs(a.bottom - b.bottom) <= 2;
}

// The rectangles are the outer ones, frame and caption included, with a
// window manager (inproc_kelvory_wm) and without: the program reads them in
// its own pixels, and the X server has them times the text scale. The main
// window is as large outside as CreateWindowExA asked, times the scale, and
// the About box is centred on it in the program's pixels as on the screen.
TEST(KelvoryDisplay, AboutBoxIsCentredOverTheWindowWithinTheWorkArea)
{
	static const struct {
		const char *name;
		int x, y;
		bool fromBottomRight;	// of the work area, which is smaller in the program's pixels at larger text
	} cases[] = {
		{ "inside the work area", 200, 150, false },
		{ "off the top left", -380, -120, false },
		{ "near the bottom right", -144, -78, true },
	};
	RECT work;

	ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, sizeof work, &work, 0));
	for (const auto &c : cases) {
		RECT main, told, about = { -1, -1, -1, -1 }, aboutTold = about;
		std::string caption;
		int cx = c.fromBottomRight ? work.right + c.x : c.x, cy = c.fromBottomRight ? work.bottom + c.y : c.y;
		SetWindowPos(mainWindow, NULL, cx, cy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
		// A window manager frames, moves and fits the window in steps, and
		// GTK learns of each when its events come, after the X server has it.
		RECT wanted = { cx, cy, cx + 450, cy + 144 };
		bool placed = PumpFor([&] {
			return RectOnScreen(mainWindow, &main) && GetWindowRect(mainWindow, &told) &&
			       Text(main) == Text(Shown(wanted)) && Text(told) == Text(wanted);
		}, 3000);
		Pump();
		ASSERT_TRUE(placed) << c.name << ": the main window, outside, is " << Text(main) << " on the screen and "
				    << Text(told) << " to GetWindowRect, not " << Text(Shown(wanted)) << " and " << Text(wanted);
		gint64 deadline = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
		WhenModalIdle([&](HWND dialog) {
			if (!dialog) {
				AnswerMessageBox();
				return;
			}
			caption = DialogCaption(dialog);
			GetWindowRect(dialog, &aboutTold);
			// A window manager may show it first where it likes, then move it.
			if ((!RectOnScreen(dialog, &about) || !Near(about, Shown(aboutTold))) &&
			    g_get_monotonic_time() < deadline)
				return;
			ClickControl(dialog, IDOK);
		});
		PostMessageA(mainWindow, WM_COMMAND, IDM_ABOUT, 0);
		Pump();
		WhenModalIdle(nullptr);
		ASSERT_EQ(caption, "About Kelvory") << c.name;
		EXPECT_TRUE(Near(about, Shown(aboutTold))) << c.name << ": the About box is " << Text(about)
							    << " on the screen, and " << Text(aboutTold) << " to GetWindowRect";
		int width = aboutTold.right - aboutTold.left, height = aboutTold.bottom - aboutTold.top;
		int x = told.left + (told.right - told.left - width) / 2;
		int y = told.top + (told.bottom - told.top - height) / 2;
		x = x < work.left ? work.left : x + width > work.right ? work.right - width : x;
		y = y < work.top ? work.top : y + height > work.bottom ? work.bottom - height : y;
		EXPECT_EQ(aboutTold.left, x) << c.name << ": main " << Text(told) << ", About " << Text(aboutTold);
		EXPECT_EQ(aboutTold.top, y) << c.name << ": main " << Text(told) << ", About " << Text(aboutTold);
	}
	SetWindowPos(mainWindow, NULL, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
	Pump();
}

// Every dialog opened by a key press, in order, each ended with Cancel.
static std::vector<std::string> DialogsOpenedBy(const std::function<void()> &press,
						 const std::function<void(HWND)> &whileFirstOpen = nullptr)
{
	std::vector<std::string> captions;
	std::vector<HWND> seen;
	WhenModalIdle([&](HWND dialog) {
		if (!dialog) {
			captions.push_back("message box");
			AnswerMessageBox();
			return;
		}
		if (std::find(seen.begin(), seen.end(), dialog) == seen.end()) {
			seen.push_back(dialog);
			captions.push_back(DialogCaption(dialog));
			if (seen.size() == 1 && whileFirstOpen) {
				whileFirstOpen(dialog);
				return;	// the keys are handled before the next idle turn
			}
		}
		EndDialog(dialog, IDCANCEL);
	});
	press();
	PumpFor([] { return false; }, 300);
	Pump();
	WhenModalIdle(nullptr);
	return captions;
}

static std::string Joined(const std::vector<std::string> &texts)
{
	std::string all;
	for (const std::string &t : texts)
		all += "[" + t + "]";
	return all;
}

// Opens a dialog or box, lets `look` see it (null for a box) once it waits
// for input, and cancels it; how often it waited.
static int LookAtModal(const std::function<void()> &open, const std::function<void(HWND)> &look)
{
	int shown = 0;

	Pump();
	WhenModalIdle([&](HWND dialog) {
		if (shown++ == 0)
			look(dialog);
		if (dialog)
			EndDialog(dialog, IDCANCEL);
		else
			AnswerMessageBox();
	});
	open();
	Pump();
	WhenModalIdle(nullptr);
	return shown;
}

TEST(KelvoryDialogs, AcceleratorsOpenTheirDialogs)
{
	static const struct {
		const char *name;
		unsigned keyval, modifiers;
		const char *caption;
	} cases[] = {
		{ "F2", GDK_KEY_F2, 0, "CONFIGURE" },
		{ "Alt+?", GDK_KEY_question, GDK_MOD1_MASK | GDK_SHIFT_MASK, "About Kelvory" },
		{ "Alt+/", GDK_KEY_slash, GDK_MOD1_MASK, "About Kelvory" },
		{ "? without Alt", GDK_KEY_question, GDK_SHIFT_MASK, nullptr },
	};

	for (const auto &c : cases) {
		Pump();
		std::vector<std::string> captions = DialogsOpenedBy([&] { PressKey(mainWindow, c.keyval, c.modifiers); });
		std::vector<std::string> expected;
		if (c.caption)
			expected.push_back(c.caption);
		EXPECT_EQ(captions, expected) << c.name << ": " << Joined(captions);
	}
}

TEST(KelvoryDialogs, AcceleratorsDoNothingWhileADialogIsOpen)
{
	bool ownerEnabled = true;
	Pump();
	std::vector<std::string> captions = DialogsOpenedBy([] { PressKey(mainWindow, GDK_KEY_F2); }, [&](HWND dialog) {
		ownerEnabled = OwnerEnabled(mainWindow);
		for (HWND target : { mainWindow, dialog }) {
			PressKey(target, GDK_KEY_F2);
			PressKey(target, GDK_KEY_question, GDK_MOD1_MASK | GDK_SHIFT_MASK);
			PressKey(target, GDK_KEY_slash, GDK_MOD1_MASK);
		}
		// The keys as the queue would hold them had they got through.
		PostMessageA(mainWindow, WM_KEYDOWN, VK_F2, 1);
		PostMessageA(mainWindow, WM_SYSCHAR, '?', 1 | 1L << 29);
		PostMessageA(dialog, WM_SYSCHAR, '/', 1 | 1L << 29);
	});
	EXPECT_EQ(captions, std::vector<std::string> { "CONFIGURE" }) << Joined(captions);
	EXPECT_FALSE(ownerEnabled) << "the main window stayed enabled under its dialog";
}

// Runs the CONFIGURE dialog one step per idle turn of its loop; a step
// returns false to be tried again at the next turn. The last step ends it.
static void RunConfigure(const std::vector<std::function<bool(HWND)>> &steps, const std::string &what)
{
	size_t next = 0;
	bool overran = false;
	gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;

	WhenModalIdle([&](HWND dialog) {
		if (!dialog) {
			AnswerMessageBox();
			overran = true;
			return;
		}
		if (next < steps.size() && g_get_monotonic_time() < deadline) {
			if (steps[next](dialog))
				next++;
			return;
		}
		overran = true;
		EndDialog(dialog, IDCANCEL);
	});
	Pump();
	PostMessageA(mainWindow, WM_COMMAND, IDM_CONFIGURE, 0);
	Pump();
	WhenModalIdle(nullptr);
	EXPECT_FALSE(overran) << what << ": stopped at step " << next << " of " << steps.size();
}

// A box disables its owner alone, as on Windows: with CONFIGURE open, a box
// of the main window or one without an owner leaves the dialog taking keys;
// a box of the dialog itself holds them back.
TEST(KelvoryConfigure, BoxDisablesItsOwnerAlone)
{
	enum Owner { MAIN_WINDOW, NO_OWNER, THE_DIALOG };
	static const struct {
		const char *name;
		Owner owner;
		bool dialogTakesKeys;
	} cases[] = {
		{ "a box of the main window", MAIN_WINDOW, true },
		{ "a box without an owner", NO_OWNER, true },
		{ "a box of the dialog", THE_DIALOG, false },
	};

	for (const auto &c : cases) {
		HWND configure = nullptr;
		std::string typed;
		bool mainEnabled = true, dialogEnabled = !c.dialogTakesKeys;
		WhenModalIdle([&](HWND dialog) {
			if (dialog && !configure) {
				configure = dialog;
				HWND owner = c.owner == MAIN_WINDOW ? mainWindow : c.owner == THE_DIALOG ? dialog : nullptr;
				MessageBoxA(owner, "Socket error", "Error", MB_OK | MB_ICONERROR);
			} else if (dialog) {
				EndDialog(dialog, IDCANCEL);
			} else {
				TypeText(configure, "0a");
				typed = ControlText(configure, IDC_ETHERNET_ADDRESS);
				mainEnabled = OwnerEnabled(mainWindow);
				dialogEnabled = OwnerEnabled(configure);
				AnswerMessageBox();
			}
		});
		Pump();
		PostMessageA(mainWindow, WM_COMMAND, IDM_CONFIGURE, 0);
		Pump();
		WhenModalIdle(nullptr);
		ASSERT_NE(configure, nullptr) << c.name;
		EXPECT_EQ(typed.find("0a") != std::string::npos, c.dialogTakesKeys) << c.name << ": the field shows \"" << typed << "\"";
		EXPECT_EQ(dialogEnabled, c.dialogTakesKeys) << c.name;
		EXPECT_FALSE(mainEnabled) << c.name << ": the main window came free under CONFIGURE";
	}
}

// Waits for the keyboard: a dialog is focused once the X server says so.
static bool FocusArrived(HWND dialog)
{
	return ControlHasFocus(dialog, IDC_ETHERNET_ADDRESS);
}

static std::function<bool(HWND)> Press(unsigned keyval, unsigned modifiers = 0)
{
	return [=](HWND dialog) {
		PressKey(dialog, keyval, modifiers);
		return true;
	};
}

TEST(KelvoryConfigure, FirstFieldHasTheFocusWithItsTextSelected)
{
	Settle(1);
	bool selected = false;
	std::string text;
	RunConfigure({ FocusArrived, [&](HWND dialog) {
			       selected = ControlTextSelected(dialog, IDC_ETHERNET_ADDRESS);
			       text = ControlText(dialog, IDC_ETHERNET_ADDRESS);
			       ClickControl(dialog, IDCANCEL);
			       return true;
		       } }, "initial focus");
	EXPECT_TRUE(selected);
	EXPECT_EQ(text, "02:c4:5b:00:00:01");
}

// What a screen reader is told of a move of the focus, as one that acts on
// the last report of it alone hears it: the field entered already selected
// when told, and before its last report no caret move in either field and no
// change in the one left, which the reader would speak as it stands.
static std::string FocusToldBadly(const std::vector<std::string> &told, int left, int entered, bool edit)
{
	std::string focused = "F" + std::to_string(entered) + (edit ? "+" : "");
	auto last = std::find(told.rbegin(), told.rend(), focused);

	if (last == told.rend() || (edit && std::count(told.begin(), told.end(), focused.substr(0, focused.size() - 1))))
		return "no " + focused + " alone in " + Joined(told);
	for (auto t = told.begin(); t != last.base(); t++)
		if (*t == "C" + std::to_string(entered) || *t == "C" + std::to_string(left) || *t == "S" + std::to_string(left))
			return *t + " before the last " + focused + " in " + Joined(told);
	return "";
}

TEST(KelvoryConfigure, TabAndShiftTabFollowTheTemplateOrder)
{
	static const struct {
		unsigned keyval, modifiers;
		int focus;
	} keys[] = {
		{ GDK_KEY_Tab, 0, IDC_IP_ADDRESS }, { GDK_KEY_Tab, 0, IDC_HOST_IP }, { GDK_KEY_Tab, 0, IDOK },
		{ GDK_KEY_Tab, 0, IDCANCEL }, { GDK_KEY_Tab, 0, IDC_ETHERNET_ADDRESS },
		{ GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, IDCANCEL }, { GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, IDOK },
		{ GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, IDC_HOST_IP },
	};
	static const int fields[] = { IDC_ETHERNET_ADDRESS, IDC_IP_ADDRESS, IDC_HOST_IP, IDC_STORE, IDC_ERASE, IDOK, IDCANCEL };
	std::vector<std::string> failures;
	std::vector<std::function<bool(HWND)>> steps = { FocusArrived };
	int left = IDC_ETHERNET_ADDRESS;

	Settle(1);
	for (size_t i = 0; i < sizeof keys / sizeof keys[0]; i++) {
		steps.push_back([&](HWND dialog) {
			FocusAndTextTold(dialog);
			return true;
		});
		steps.push_back(Press(keys[i].keyval, keys[i].modifiers));
		steps.push_back([&, i](HWND dialog) {
			int focus = 0;
			for (int id : fields)
				if (ControlHasFocus(dialog, id))
					focus = id;
			if (focus != keys[i].focus)
				failures.push_back("key " + std::to_string(i) + ": focus on " + std::to_string(focus) +
						   ", expected " + std::to_string(keys[i].focus));
			bool edit = focus == IDC_ETHERNET_ADDRESS || focus == IDC_IP_ADDRESS || focus == IDC_HOST_IP;
			if (edit && !ControlTextSelected(dialog, focus))
				failures.push_back("key " + std::to_string(i) + ": the text of " + std::to_string(focus) +
						   " is not selected");
			std::string fault = FocusToldBadly(FocusAndTextTold(dialog), left, focus, edit);
			if (!fault.empty())
				failures.push_back("key " + std::to_string(i) + ": " + fault);
			left = focus;
			return true;
		});
	}
	steps.push_back(Press(GDK_KEY_Escape));
	RunConfigure(steps, "tab order");
	EXPECT_TRUE(failures.empty()) << Joined(failures);
}

TEST(KelvoryConfigure, EnterTakesTheDefaultButtonAndEscapeCancels)
{
	static const struct {
		const char *name;
		int tabs;
		unsigned keyval;
		bool taken;
	} cases[] = {
		{ "Enter in a field", 0, GDK_KEY_Return, true },
		{ "Escape", 0, GDK_KEY_Escape, false },
		{ "Enter on Cancel", 4, GDK_KEY_Return, false },
		{ "Enter on OK", 3, GDK_KEY_Return, true },
	};

	for (const auto &c : cases) {
		Settle(1);
		std::vector<std::function<bool(HWND)>> steps = { FocusArrived, [](HWND dialog) {
			FillControl(dialog, IDC_IP_ADDRESS, "10.213.0.77");
			return true;
		} };
		for (int i = 0; i < c.tabs; i++)
			steps.push_back(Press(GDK_KEY_Tab));
		steps.push_back(Press(c.keyval));
		RunConfigure(steps, c.name);
		EXPECT_EQ(bootpSettings.targetIp, c.taken ? 0x0ad5004du : TARGET_IP) << c.name;
		EXPECT_EQ(OpenDialog(), nullptr) << c.name;
	}
}

TEST(KelvoryConfigure, RadioButtonsChooseStoreOrErase)
{
	static const struct {
		const char *name;
		uint32_t store;
		int click;	// 0: none
		uint32_t taken;
	} cases[] = {
		{ "store to erase", 1, IDC_ERASE, 0 },
		{ "erase to store", 0, IDC_STORE, 1 },
		{ "store kept", 1, 0, 1 },
		{ "erase kept", 0, 0, 0 },
	};

	for (const auto &c : cases) {
		UINT shown[2] = { 9, 9 }, clicked[2] = { 9, 9 };
		Settle(c.store);
		RunConfigure({ FocusArrived, [&](HWND dialog) {
				       shown[0] = IsDlgButtonChecked(dialog, IDC_STORE);
				       shown[1] = IsDlgButtonChecked(dialog, IDC_ERASE);
				       if (c.click)
					       ClickControl(dialog, c.click);
				       return true;
			       }, [&](HWND dialog) {
				       clicked[0] = IsDlgButtonChecked(dialog, IDC_STORE);
				       clicked[1] = IsDlgButtonChecked(dialog, IDC_ERASE);
				       ClickControl(dialog, IDOK);
				       return true;
			       } }, c.name);
		EXPECT_EQ(shown[0], c.store ? BST_CHECKED : BST_UNCHECKED) << c.name;
		EXPECT_EQ(shown[1], c.store ? BST_UNCHECKED : BST_CHECKED) << c.name;
		EXPECT_EQ(clicked[0], c.taken ? BST_CHECKED : BST_UNCHECKED) << c.name;
		EXPECT_EQ(clicked[1], c.taken ? BST_UNCHECKED : BST_CHECKED) << c.name;
		EXPECT_EQ(bootpSettings.storeAddress, c.taken) << c.name;
	}
}

// The fields have no ES_AUTOHSCROLL: typing stops at the field's width.
TEST(KelvoryConfigure, FieldTakesNoMoreTextThanFits)
{
	static const struct {
		const char *name;
		const char *typed;
		bool whole;
	} cases[] = {
		{ "an address", "02:c4:5b:00:00:09", true },
		{ "wide letters", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", false },
		{ "digits", "0123456789012345678901234567890123456789012345678901234567890123456789", false },
	};

	for (const auto &c : cases) {
		std::string shown;
		Settle(1);
		RunConfigure({ FocusArrived, [&](HWND dialog) {
				       TypeText(dialog, c.typed);
				       return true;
			       }, [&](HWND dialog) {
				       shown = ControlText(dialog, IDC_ETHERNET_ADDRESS);
				       ClickControl(dialog, IDCANCEL);
				       return true;
			       } }, c.name);
		std::string typed = c.typed;
		if (c.whole) {
			EXPECT_EQ(shown, typed) << c.name;
			continue;
		}
		EXPECT_FALSE(shown.empty()) << c.name;
		EXPECT_LT(shown.size(), typed.size()) << c.name << ": \"" << shown << "\"";
		EXPECT_EQ(typed.compare(0, shown.size(), shown), 0) << c.name << ": \"" << shown << "\" is not what was typed first";
	}
}

TEST(KelvoryConfigure, TextOutsideWindows1252ReadsAsQuestionMarks)
{
	static const struct {
		const char *utf8;
		const char *ansi;
	} cases[] = {
		{ "10.0.0.1", "10.0.0.1" },
		{ "caf\xc3\xa9", "caf\xe9" },
		{ "\xe2\x82\xac" "5", "\x80" "5" },
		{ "\xce\xa9", "?" },
		{ "\xe6\x97\xa5\xe6\x9c\xac", "??" },
		{ "a\xf0\x9f\x98\x80z", "a?z" },
	};
	std::vector<std::string> failures;

	Settle(1);
	RunConfigure({ FocusArrived, [&](HWND dialog) {
			       for (const auto &c : cases) {
				       char text[ADDRESS_TEXT_SIZE];
				       memset(text, 0xee, sizeof text);
				       FillControl(dialog, IDC_HOST_IP, c.utf8);
				       UINT count = GetDlgItemTextA(dialog, IDC_HOST_IP, text, sizeof text);
				       std::string got(text, std::min<size_t>(count, sizeof text));
				       if (got != c.ansi || count >= sizeof text || text[count] != 0)
					       failures.push_back(std::string(c.utf8) + " read as " + got + " (" + std::to_string(count) + ")");
			       }
			       ClickControl(dialog, IDCANCEL);
			       return true;
		       } }, "code page");
	EXPECT_TRUE(failures.empty()) << Joined(failures);
}

// Ctest runs these at the text scales 1, 1.25 (Xft.dpi), 1.5
// (GDK_DPI_SCALE) and 2 (Xft.dpi, under a window manager), and 1.5 on a 2x
// screen (GDK_SCALE=2), keeping the screenshots of each.
TEST(KelvoryDisplay, TextFitsEveryDialogAndBox)
{
	static const struct {
		const char *name;
		std::function<void()> open;
	} cases[] = {
		{ "kelvory-about", [] { PostMessageA(mainWindow, WM_COMMAND, IDM_ABOUT, 0); } },
		{ "kelvory-configure", [] { PostMessageA(mainWindow, WM_COMMAND, IDM_CONFIGURE, 0); } },
		{ "kelvory-display-changed", [] { g_signal_emit_by_name(gdk_screen_get_default(), "monitors-changed"); } },
		{ "kelvory-error", [] {
			WSASetLastError(WSAEADDRINUSE);
			ReportSocketError(mainWindow, "BOOTP socket busy.  Please shut down your BOOTP/DHCP server.");
		} },
	};

	for (const auto &c : cases) {
		std::vector<std::string> overflows;
		int shown = LookAtModal(c.open, [&](HWND dialog) {
			overflows = TextOverflows(dialog);
			EXPECT_TRUE(SaveScreenshot(dialog, c.name)) << c.name;
		});
		EXPECT_EQ(shown, 1) << c.name;
		EXPECT_EQ(Joined(overflows), "") << c.name;
	}
	EXPECT_TRUE(SaveScreenshot(mainWindow, "kelvory-log"));
}

// GTK draws what the window procedure painted at its 96-dpi place times the
// desktop's text scale, at the screen's resolution: each line of the guide
// and of the log apart from the others in its 20-pixel band, inside the
// window, and as sharp at larger text as at 1x. Sharp text has about 0.67 of
// its ink in grey edge pixels at 1x, 0.5 at 1.5 and 0.35 on a 2x screen; a
// 1x drawing scaled up to 2x has 0.88.
TEST(KelvoryDisplay, GuideAndLogShowAtTheirPlacesTimesTheTextScaleSharp)
{
	static const struct {
		const char *name;
		std::function<void()> paint;	// null: the guide as Kelvory started
	} cases[] = {
		{ "the getting-started guide", nullptr },
		{ "the log", [] {
			for (const char *line : { "Request From:  02:c4:5b:ab:cd:ef", "Ethernet address does not match.  IP not assigned." })
				LogPrintf("%s", line);
			InvalidateRect(mainWindow, nullptr, TRUE);
		} },
	};

	for (const auto &c : cases) {
		std::vector<PaintedText> runs = startRuns;
		ScreenPixels pixels = startPixels;
		if (c.paint) {
			c.paint();
			Pump();
			runs = PaintedTexts(mainWindow);
			pixels = ClientAreaPixels(mainWindow);
		}
		ASSERT_EQ(runs.size(), (size_t)LOG_LINE_COUNT) << c.name;
		ASSERT_GT(pixels.width, 0) << c.name;
		EXPECT_EQ(ink::CheckLines(pixels, runs, 20), "") << c.name;
		double share = ink::GreyShare(pixels);
		printf("%s at text scale %.2f, screen scale %d: %.2f of the ink in grey edge pixels\n", c.name,
		       ink::TextScale(), pixels.scale, share);
		EXPECT_LT(share, pixels.scale >= 2 ? 0.6 : 0.7) << c.name;
	}
}

TEST(KelvoryIdle, CpuTimeOverTenSeconds)
{
	Pump();
	double start = wire::CpuMilliseconds();
	PumpFor([] { return false; }, 10000);
	double used = wire::CpuMilliseconds() - start;
	printf("CPU time of an idle Kelvory over 10 s: %.0f ms\n", used);
	EXPECT_LT(used, 2000.0);
}

// A paste into a field stops at its first line break, and the program reads
// what the field shows.
TEST(KelvoryConfigure, PasteStopsAtTheFirstLineBreak)
{
	static const struct {
		const char *name;
		int tabs, field;	// Tab selects the field's text, which the paste replaces
		const char *pasted, *kept;
	} cases[] = {
		{ "CR LF", 0, IDC_ETHERNET_ADDRESS, "02:c4:5b:00:00:09\r\n02:c4:5b:00:00:07\r\n", "02:c4:5b:00:00:09" },
		{ "LF", 1, IDC_IP_ADDRESS, "10.213.0.77\n10.0.0.1", "10.213.0.77" },
		{ "CR", 2, IDC_HOST_IP, "10.213.0.2\r10.0.0.1", "10.213.0.2" },
		{ "a break first", 2, IDC_HOST_IP, "\r\n10.0.0.1", "" },
	};

	for (const auto &c : cases) {
		std::string shown = "(not read)", read = "(not read)";
		Settle(1);
		std::vector<std::function<bool(HWND)>> steps = { FocusArrived };
		for (int i = 0; i < c.tabs; i++)
			steps.push_back(Press(GDK_KEY_Tab));
		steps.push_back([&](HWND dialog) {
			PasteIntoControl(dialog, c.field, c.pasted);
			return true;
		});
		steps.push_back([&](HWND dialog) {
			char text[ADDRESS_TEXT_SIZE];
			shown = ControlText(dialog, c.field);
			read = std::string(text, GetDlgItemTextA(dialog, c.field, text, sizeof text));
			ClickControl(dialog, IDCANCEL);
			return true;
		});
		RunConfigure(steps, c.name);
		EXPECT_EQ(shown, c.kept) << c.name;
		EXPECT_EQ(read, c.kept) << c.name;
	}
}

// However long, a paste is taken in one pass: the field keeps the longest
// beginning that fits, and the program reads at most its buffer less one.
TEST(KelvoryConfigure, LongPasteKeepsTheBeginningThatFits)
{
	std::string pasted;
	for (int i = 0; i < 50000; i++)
		pasted += "1\xe2\x80\x8b";	// a digit and a zero-width space
	std::string shown;
	UINT count = 0;
	char text[ADDRESS_TEXT_SIZE];
	double milliseconds = 0;

	memset(text, 0xee, sizeof text);
	Settle(1);
	RunConfigure({ FocusArrived, [&](HWND dialog) {
			       gint64 start = g_get_monotonic_time();
			       PasteIntoControl(dialog, IDC_ETHERNET_ADDRESS, pasted.c_str());
			       milliseconds = (g_get_monotonic_time() - start) / 1000.0;
			       return true;
		       }, [&](HWND dialog) {
			       shown = ControlText(dialog, IDC_ETHERNET_ADDRESS);
			       count = GetDlgItemTextA(dialog, IDC_ETHERNET_ADDRESS, text, sizeof text);
			       ClickControl(dialog, IDCANCEL);
			       return true;
		       } }, "a long paste");
	printf("Pasting 100,000 characters, digits and zero-width spaces: %.0f ms, %zu bytes kept\n", milliseconds, shown.size());
	EXPECT_FALSE(shown.empty());
	EXPECT_LT(shown.size(), 1000u) << "more than fits";
	EXPECT_EQ(pasted.compare(0, shown.size(), shown), 0) << "not the beginning of the paste";
	EXPECT_EQ(count, (UINT)ADDRESS_TEXT_SIZE - 1);
	EXPECT_EQ(text[ADDRESS_TEXT_SIZE - 1], 0);
	EXPECT_EQ(std::string(text, 4), "1?1?");
}

// What the display's turns see during a flood: the dialog a key opened
// (ended there at once), and a frame of the main window drawn since the key.
struct Turns {
	gint64 opened = 0, drawn = 0;
	int frames;
};

static gboolean WatchTurn(gpointer data)
{
	Turns *t = (Turns *)data;
	HWND dialog = OpenDialog();

	if (dialog && !t->opened) {
		t->opened = g_get_monotonic_time();
		EndDialog(dialog, IDCANCEL);
	}
	if (!t->drawn && FramesDrawn(mainWindow) > t->frames)
		t->drawn = g_get_monotonic_time();
	return G_SOURCE_CONTINUE;
}

// Requests at full speed: a key sent through the display server is still
// handled (F2 opens CONFIGURE) and the log drawn again, within 100 ms.
TEST(KelvoryFlood, KeysAndPaintingKeepTheirTurnUnderARequestFlood)
{
	static const unsigned char other[6] = { 0x02, 0xc4, 0x5b, 0x00, 0x00, 0x42 };
	std::vector<double> figures;
	int flooder = wire::Datagram(wire::LOOPBACK, 0);

	ASSERT_GE(flooder, 0);
	Pump();
	Settle(1);
	wire::FloodDatagrams(flooder, wire::LOOPBACK, 67, Request(other, 0x66, 0), 30000);
	for (int i = 0; i < 7; i++) {
		PumpFor([] { return false; }, 300);
		Turns turns;
		turns.frames = FramesDrawn(mainWindow);
		guint watch = g_timeout_add(1, WatchTurn, &turns);
		gint64 sent = g_get_monotonic_time();
		bool pressed = PressKeyOnDisplay(GDK_KEY_F2);
		bool both = pressed && PumpFor([&] { return turns.opened && turns.drawn; }, 3000);
		g_source_remove(watch);
		if (!pressed) {
			ADD_FAILURE() << "no key can be pressed on this display: it needs X11";
			break;
		}
		figures.push_back(both ? (std::max(turns.opened, turns.drawn) - sent) / 1000.0 : 3000.0);
	}
	wire::StopFlood();
	wire::Close(flooder);
	Pump();
	EXPECT_EQ(LogLine(LOG_LINE_COUNT - 1), "Ethernet address does not match.  IP not assigned.") << "the flood was not read";
	ExpectPromptTurns("Kelvory, a UDP request flood", figures);
}

// A screen reader's side of the AT-SPI registry, on a message bus of the
// test's own: each key it is asked about waits for the test's answer.
struct Registry {
	GPid daemon = 0;
	std::string address;
	GDBusConnection *bus = nullptr;
	std::vector<std::string> keys;			// "press F2", as asked
	std::vector<GDBusMethodInvocation *> waiting;	// unanswered, oldest first

	static void OnAsked(GDBusConnection *, const char *, const char *, const char *, const char *,
			    GVariant *parameters, GDBusMethodInvocation *invocation, gpointer data)
	{
		Registry *r = (Registry *)data;
		guint32 type;
		gint32 keyval, time;
		gint16 code, modifiers;
		const char *text;
		gboolean isText;
		g_variant_get(parameters, "((uinni&sb))", &type, &keyval, &code, &modifiers, &time, &text, &isText);
		r->keys.push_back(std::string(type ? "release " : "press ") + text);
		r->waiting.push_back(invocation);
	}

	bool Start()
	{
		static const GDBusInterfaceVTable vtable = { OnAsked, nullptr, nullptr, {} };
		char line[512] = "";
		FILE *out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
		bool started = out && fgets(line, sizeof line, out);
		address = std::string(line, strcspn(line, "\n"));
		if (started && fgets(line, sizeof line, out))
			daemon = atoi(line);
		if (out)
			pclose(out);
		bus = daemon ? g_dbus_connection_new_for_address_sync(address.c_str(),
			(GDBusConnectionFlags)(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
					       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION), nullptr, nullptr, nullptr) : nullptr;
		GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(
			"<node><interface name='org.a11y.atspi.DeviceEventController'><method name='NotifyListenersSync'>"
			"<arg type='(uinnisb)' direction='in'/><arg type='b' direction='out'/></method></interface></node>",
			nullptr);
		bool serving = bus && g_dbus_connection_register_object(bus, "/org/a11y/atspi/registry/deviceeventcontroller",
			node->interfaces[0], &vtable, this, nullptr, nullptr);
		g_dbus_node_info_unref(node);
		GVariant *owned = serving ? g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
			"org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.a11y.atspi.Registry", 0u),
			nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr) : nullptr;
		if (owned)
			g_variant_unref(owned);
		return owned != nullptr;
	}

	void Answer(bool taken)
	{
		g_dbus_method_invocation_return_value(waiting.front(), g_variant_new("(b)", taken));
		waiting.erase(waiting.begin());
	}

	~Registry()
	{
		while (!waiting.empty())
			Answer(false);
		if (bus) {
			g_dbus_connection_close_sync(bus, nullptr, nullptr);
			g_object_unref(bus);
		}
		if (daemon)
			kill(daemon, SIGTERM);
	}
};

// While a screen reader decides on a key, the key and the keys after it
// wait, and the device is answered; a key the reader takes never reaches
// the program, and one it leaves, or does not answer for, does.
TEST(KelvoryReaderKeys, AKeyWaitsForTheReaderWhileTheDeviceIsAnswered)
{
	static const struct {
		const char *name;
		int answer;	// taken 1, left 0, none -1
		int opened;	// CONFIGURE opened by F2
	} cases[] = {
		{ "taken by the reader", 1, 0 },
		{ "left to the program", 0, 1 },
		{ "not answered", -1, 1 },
	};
	Registry reader;

	ASSERT_TRUE(reader.Start()) << "no message bus with a registry on it (dbus-daemon)";
	AskRegistryAboutKeys(reader.address.c_str());
	Pump();
	Settle(1);
	for (const auto &c : cases) {
		size_t asked = reader.keys.size();
		int opened = UnansweredModals();
		Broadcasts();
		ASSERT_TRUE(PressKeyOnDisplay(GDK_KEY_F2)) << "no key can be pressed on this display: it needs X11";
		ASSERT_TRUE(PumpFor([&] { return !reader.waiting.empty(); })) << c.name << ": the reader was not asked";
		EXPECT_EQ(reader.keys[asked], "press F2") << c.name;
		ASSERT_TRUE(SendRequest(Request(DEVICE, 0x70, TARGET_IP))) << c.name;
		std::vector<std::string> replies;
		EXPECT_TRUE(PumpFor([&] { return !(replies = Replies(Broadcasts())).empty(); }))
			<< c.name << ": the device was not answered while the reader decided";
		EXPECT_EQ(reader.keys.size(), asked + 1) << c.name << ": the release was asked before the press was answered";
		EXPECT_EQ(UnansweredModals(), opened) << c.name << ": the key went on before the reader answered";
		if (c.answer >= 0)
			reader.Answer(c.answer);
		EXPECT_TRUE(PumpFor([&] { return reader.keys.size() == asked + 2; }, 10000)) << c.name << ": the release";
		EXPECT_EQ(reader.keys.back(), "release F2") << c.name;
		while (!reader.waiting.empty())
			reader.Answer(false);
		PumpFor([&] { return UnansweredModals() >= opened + c.opened; }, 10000);
		Pump();
		EXPECT_EQ(UnansweredModals(), opened + c.opened) << c.name;
	}
}

// xdg-shell tells no client that its window was minimised: IsIconic follows
// what the program asked, until it shows the window again or the compositor
// activates it (inproc_kelvory_wayland).
TEST(KelvoryWayland, IsIconicFollowsWhatTheProgramAsked)
{
	enum { ACTIVATED = -1, DEACTIVATED = -2 };
	static const struct {
		const char *name;
		int command;	// for ShowWindow, or what the compositor tells
		BOOL iconic;
	} steps[] = {
		{ "shown", SW_SHOW, FALSE },
		{ "minimised", SW_MINIMIZE, TRUE },
		{ "hidden while minimised", SW_HIDE, TRUE },
		{ "restored", SW_RESTORE, FALSE },
		{ "shown minimised", SW_SHOWMINIMIZED, TRUE },
		{ "no longer active", DEACTIVATED, TRUE },
		{ "shown again", SW_SHOW, FALSE },
		{ "minimised again", SW_MINIMIZE, TRUE },
		{ "activated by the compositor", ACTIVATED, FALSE },
	};

	for (const auto &s : steps) {
		if (s.command < 0)
			ReportActivation(mainWindow, s.command == ACTIVATED);
		else
			ShowWindow(mainWindow, s.command);
		Pump();
		EXPECT_EQ(IsIconic(mainWindow), s.iconic) << s.name;
	}
	ShowWindow(mainWindow, SW_RESTORE);
	Pump();
}

// The main window keeps the minimise and maximise buttons that the desktop's
// layout offers (run.sh's Wayland session offers them); dialogs and boxes
// have their close box alone, as on Windows, or none without WS_SYSMENU.
TEST(KelvoryWayland, OnlyTheMainWindowHasMinimiseAndMaximise)
{
	static const struct {
		const char *name;
		std::function<void()> open;	// a dialog or box, or nothing for the main window
		const char *buttons;
	} cases[] = {
		{ "the main window", nullptr, "[minimize][maximize][close]" },
		{ "CONFIGURE", [] { PostMessageA(mainWindow, WM_COMMAND, IDM_CONFIGURE, 0); }, "" },
		{ "the About box", [] { PostMessageA(mainWindow, WM_COMMAND, IDM_ABOUT, 0); }, "[close]" },
		{ "an error box", [] { MessageBoxA(mainWindow, "Socket error", NULL, MB_ICONERROR); }, "[close]" },
	};

	for (const auto &c : cases) {
		std::string buttons = "(not shown)";
		Pump();
		if (!c.open)
			buttons = Joined(CaptionButtons(mainWindow));
		else
			LookAtModal(c.open, [&](HWND dialog) { buttons = Joined(CaptionButtons(dialog)); });
		EXPECT_EQ(buttons, c.buttons) << c.name;
	}
}

static bool Start(void);

// Exit or a close with a dialog or box open ends the program cleanly: the
// dialog or box goes first, its loop ends, WM_QUIT comes, and nothing stays
// open; under AddressSanitizer, nothing freed is read. Each case starts
// Kelvory again.
TEST(KelvoryTeardown, ExitOrCloseWithADialogOrBoxOpen)
{
	static const struct {
		const char *name;
		UINT openMessage;
		WPARAM openWParam;
		const char *caption;	// of the dialog or box
		UINT message;
		WPARAM wParam;
	} cases[] = {
		{ "Exit from CONFIGURE", WM_COMMAND, IDM_CONFIGURE, "CONFIGURE", WM_COMMAND, IDM_EXIT },
		{ "close from CONFIGURE", WM_COMMAND, IDM_CONFIGURE, "CONFIGURE", WM_CLOSE, 0 },
		{ "Exit from the About box", WM_COMMAND, IDM_ABOUT, "About Kelvory", WM_COMMAND, IDM_EXIT },
		{ "close from the About box", WM_COMMAND, IDM_ABOUT, "About Kelvory", WM_CLOSE, 0 },
		{ "Exit from an error box", WM_BOOTP_SERVER, 0, "Error", WM_COMMAND, IDM_EXIT },
		{ "close from an error box", WM_BOOTP_SERVER, 0, "Error", WM_CLOSE, 0 },
	};

	for (const auto &c : cases) {
		Pump();
		int exitCode = -1;
		QuitReceived(&exitCode);
		std::string open;
		WhenModalIdle([&](HWND dialog) {
			BoxShown box;
			if (open.empty()) {
				open = dialog ? DialogCaption(dialog) : MessageBoxOpen(&box) ? box.caption : "?";
				PostMessageA(mainWindow, c.message, c.wParam, 0);
				return;
			}
			if (dialog)
				EndDialog(dialog, IDCANCEL);
			else
				AnswerMessageBox();
		});
		if (c.openMessage == WM_BOOTP_SERVER) {
			WSAAsyncSelect(serverSocket, mainWindow, 0, 0);
			PostMessageA(mainWindow, WM_BOOTP_SERVER, serverSocket, WSAMAKESELECTREPLY(FD_READ, WSAENETDOWN));
		} else {
			PostMessageA(mainWindow, c.openMessage, c.openWParam, 0);
		}
		bool quit = PumpFor([&] { return QuitReceived(&exitCode); });
		WhenModalIdle(nullptr);
		ExpectEndedCleanly(c.name, open, c.caption, quit, exitCode);
		ASSERT_TRUE(Start()) << c.name << ": Kelvory did not start again";
	}
}

// Starts Kelvory as WinMain does.
static bool Start(void)
{
	if (!CreateMainWindow(instance, SW_SHOW))
		return false;
	mainWindow = FindWindowA(ProgramName, NULL);
	PumpUntilIdle(accelerators);
	return mainWindow != nullptr;
}

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (!TestStart()) {
		printf("SKIP: no display to test on\n");
		return 77;
	}
	accelerators = LoadAcceleratorsA(instance, ProgramName);
	if (!RegisterMainClass(instance) || !Start()) {
		printf("FAIL: Kelvory did not start (UDP port 67 needs root)\n");
		return 1;
	}
	startRuns = PaintedTexts(mainWindow);
	startPixels = ClientAreaPixels(mainWindow);
	devicePort = wire::DeviceDatagram(68);
	if (!accelerators || devicePort < 0) {
		printf("FAIL: the test could not set up (accelerators %p, device port %d)\n", (void *)accelerators,
		       devicePort);
		return 1;
	}
	return RUN_ALL_TESTS();
}
