// Windows of other processes. A main window listens on a Unix socket in a
// directory that only its user can enter, named after the display and the
// window class; another copy of that user finds it there and asks it to come
// to the front, to restore itself, to say whether it is minimised, or to take
// a posted message. One request a connection, one line each way, and both
// ends make sure that the other runs as the same user.
#include <errno.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <gdk/gdkwayland.h>
#include "instance_request.h"
#include "window.h"

static const int REQUEST_DEADLINE_MS = 1000;	// for a whole request, from its connection
static const int ANSWER_DEADLINE_MS = 2000;	// for a whole answer, from the request
static const size_t PENDING_MAX = 8;		// connections read at once; more are closed
static const int BACKLOG = 8;			// also the connections taken per wake-up

static const int DIRECTORY_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// An open directory of this user's; `closed` asks that nobody else can enter or change it.
static bool IsOwnDirectory(int fd, bool closed)
{
	struct stat s;

	return fd >= 0 && fstat(fd, &s) == 0 && s.st_uid == getuid() && (!closed || (s.st_mode & 077) == 0);
}

// Walks from `base` down through `names`, making each private where it is
// missing, through directories of this user's only and never through a
// symbolic link: one on the way was put there by someone, not by this walk.
// The path reached when that last directory is private; else empty.
static std::string WalkOwnDirectories(const char *base, bool baseClosed, std::initializer_list<const char *> names)
{
	std::string path = base ? base : "";
	int fd = path[0] == '/' ? open(base, DIRECTORY_FLAGS) : -1;
	bool own = IsOwnDirectory(fd, baseClosed);

	for (auto name = names.begin(); own && name != names.end(); ++name) {
		int parent = fd;
		fd = openat(parent, *name, DIRECTORY_FLAGS);
		if (fd < 0 && errno == ENOENT && mkdirat(parent, *name, 0700) == 0)
			fd = openat(parent, *name, DIRECTORY_FLAGS);
		close(parent);
		own = IsOwnDirectory(fd, false);
		path = path + "/" + *name;
	}
	bool trusted = own && IsOwnDirectory(fd, true);
	if (fd >= 0)
		close(fd);
	return trusted ? path : "";
}

// A directory of ours in the session's runtime directory, when that is the
// user's own and private; else in the user's cache directory, which no other
// user can write in as /tmp can be, and only in a home that is the user's own
// (root may run a program with another user's HOME). Empty when there is none to trust.
static std::string SocketDirectory(void)
{
	std::string runtime = WalkOwnDirectories(g_getenv("XDG_RUNTIME_DIR"), true, { "quorlan-win32" });

	return !runtime.empty() ? runtime : WalkOwnDirectories(g_get_home_dir(), false, { ".cache", "quorlan-win32" });
}

// The display as GDK names it (":1" under X, "wayland-0" under Wayland). A
// tool that calls FindWindowA without having started GTK opens it here.
static std::string DisplayName(void)
{
	if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr))
		return "";
	const char *name = gdk_display_get_name(gdk_display_get_default());
	return name ? name : "";
}

// The socket of a window class on this display; empty when there is none.
static std::string InstancePath(const char *className)
{
	std::string directory = SocketDirectory(), display = DisplayName();
	std::string name = std::string(className) + "@" + display;

	if (directory.empty() || display.empty())
		return "";
	for (char &c : name)
		c = c == '/' ? '_' : g_ascii_toupper(c);	// class names are case-blind
	std::string path = directory + "/" + name;
	return path.size() < sizeof(sockaddr_un::sun_path) ? path : "";
}

static sockaddr_un Address(const std::string &path)
{
	sockaddr_un address = {};

	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.data(), path.size());
	return address;
}

static bool PeerIsSameUser(int fd)
{
	ucred peer;
	socklen_t length = sizeof peer;

	return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// A connection to the copy of this user that listens at `path`, or -1. It
// never waits: a listener with a full backlog refuses at once.
static int ConnectToInstance(const std::string &path)
{
	struct stat s;
	sockaddr_un address = Address(path);

	if (path.empty() || lstat(path.c_str(), &s) != 0 || !S_ISSOCK(s.st_mode) || s.st_uid != getuid())
		return -1;
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (fd >= 0 && (connect(fd, (sockaddr *)&address, sizeof address) != 0 || !PeerIsSameUser(fd))) {
		close(fd);
		fd = -1;
	}
	return fd;
}

// Waits for one whole line until the deadline, however the peer dribbles it.
static bool ReadLine(int fd, gint64 deadline, std::string *line)
{
	LineProgress progress = LineProgress::Partial;
	char bytes[INSTANCE_LINE_MAX];

	while (progress == LineProgress::Partial) {
		pollfd p = { fd, POLLIN, 0 };
		gint64 left = (deadline - g_get_monotonic_time()) / 1000;
		int ready = left > 0 ? poll(&p, 1, (int)left) : 0;
		if (ready < 0 && errno == EINTR)
			continue;
		ssize_t n = ready > 0 ? recv(fd, bytes, sizeof bytes, MSG_DONTWAIT) : -1;
		if (n <= 0)
			return false;
		progress = TakeLineBytes(line, bytes, (size_t)n);
	}
	return progress == LineProgress::Complete;
}

// A connection being read: the line so far, and the watches that end it.
struct Listener;
struct Pending {
	Listener *listener;
	int fd;
	std::string line;
	guint watch, deadline;
};

struct Listener {
	HWND window;
	int fd;
	std::string path;
	struct stat file;	// the socket file as bound, so that only it is removed
	std::vector<Pending *> pending;
};

// With the token that the latest launch was given, the desktop lets this
// window take the focus from whichever window has it; without one it may
// only mark the window as wanting attention.
static void BringForward(GtkWindow *top, const std::string &token)
{
	GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(top));

	if (!token.empty() && GDK_IS_WAYLAND_DISPLAY(display))
		gdk_wayland_display_set_startup_notification_id(display, token.c_str());
	else if (!token.empty())
		gtk_window_set_startup_id(top, token.c_str());
	gtk_window_present(top);
}

static bool OwnedBy(HWND w, HWND owner)
{
	for (; w; w = w->owner)
		if (w == owner)
			return true;
	return false;
}

// The window that takes the keyboard when `w` comes forward: `w`, or while a
// message box or dialog of its own disables it, that box or the latest such
// dialog, as Windows activates a disabled window's last active popup.
static GtkWindow *UsableWindow(HWND w)
{
	MessageBoxRecord *box = CurrentMessageBox();
	const std::vector<HWND> &all = AllWindows();

	if (w->enabled)
		return GTK_WINDOW(w->top);
	if (box && !box->done && OwnedBy(box->owner, w))
		return GTK_WINDOW(box->widget);
	for (auto i = all.rbegin(); i != all.rend(); ++i)
		if ((*i)->top && (*i)->enabled && *i != w && OwnedBy(*i, w))
			return GTK_WINDOW((*i)->top);
	return GTK_WINDOW(w->top);
}

static std::string Answer(HWND w, const std::string &line)
{
	InstanceRequest request = ParseInstanceRequest(line);

	switch (request.kind) {
	case RequestKind::Front:
		BringForward(UsableWindow(w), request.token);
		return "1";
	case RequestKind::Restore:
		w->minimized = false;
		gtk_window_deiconify(GTK_WINDOW(w->top));
		gtk_widget_show(w->top);
		return "1";
	case RequestKind::Iconic:
		return IsIconic(w) ? "1" : "0";
	case RequestKind::Post:
		return PostMessageA(w, request.message, request.wParam, request.lParam) ? "1" : "0";
	default:
		return "0";
	}
}

static void EndPending(Pending *p)
{
	std::vector<Pending *> &all = p->listener->pending;

	all.erase(std::find(all.begin(), all.end(), p));
	g_source_remove(p->watch);
	g_source_remove(p->deadline);
	close(p->fd);
	delete p;
}

static gboolean OnRequestBytes(gint fd, GIOCondition, gpointer data)
{
	Pending *p = (Pending *)data;
	char bytes[INSTANCE_LINE_MAX];
	ssize_t n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);

	if (n < 0 && (errno == EAGAIN || errno == EINTR))
		return G_SOURCE_CONTINUE;
	LineProgress progress = n > 0 ? TakeLineBytes(&p->line, bytes, (size_t)n) : LineProgress::Overflow;
	if (progress == LineProgress::Partial)
		return G_SOURCE_CONTINUE;
	if (progress == LineProgress::Complete) {
		// The answer is a few bytes into an empty socket buffer: it never waits.
		std::string answer = Answer(p->listener->window, p->line) + "\n";
		(void)!send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
	}
	EndPending(p);
	return G_SOURCE_REMOVE;
}

static gboolean OnRequestLate(gpointer data)
{
	EndPending((Pending *)data);
	return G_SOURCE_REMOVE;
}

// Requests are read as they come, each within its deadline, so that a peer
// that is slow to speak holds nothing but its own connection.
static gboolean OnConnection(gint fd, GIOCondition, gpointer data)
{
	Listener *l = (Listener *)data;

	for (int i = 0; i < BACKLOG; i++) {
		int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
		if (peer < 0)
			break;
		if (l->pending.size() >= PENDING_MAX || !PeerIsSameUser(peer)) {
			close(peer);
			continue;
		}
		Pending *p = new Pending { l, peer, "", 0, 0 };
		p->watch = g_unix_fd_add(peer, (GIOCondition)(G_IO_IN | G_IO_HUP | G_IO_ERR), OnRequestBytes, p);
		p->deadline = g_timeout_add(REQUEST_DEADLINE_MS, OnRequestLate, p);
		l->pending.push_back(p);
	}
	return G_SOURCE_CONTINUE;
}

static bool IsSameFile(const std::string &path, const struct stat &file)
{
	struct stat s;

	return lstat(path.c_str(), &s) == 0 && s.st_dev == file.st_dev && s.st_ino == file.st_ino;
}

static void CloseListener(gpointer data)
{
	Listener *l = (Listener *)data;

	while (!l->pending.empty())
		EndPending(l->pending.back());
	if (IsSameFile(l->path, l->file))
		unlink(l->path.c_str());
	close(l->fd);
	delete l;
}

static void StopListening(GtkWidget *, gpointer source)
{
	g_source_remove(GPOINTER_TO_UINT(source));
}

// Binds the class's socket. What already lies at its path and is not a copy
// of ours listening there is left over, and the directory is ours: it goes.
static int BindInstanceSocket(const std::string &path)
{
	sockaddr_un address = Address(path);
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

	if (fd < 0)
		return -1;
	bool bound = bind(fd, (sockaddr *)&address, sizeof address) == 0;
	if (!bound && errno == EADDRINUSE) {
		int live = ConnectToInstance(path);
		if (live >= 0)
			close(live);
		else
			bound = unlink(path.c_str()) == 0 && bind(fd, (sockaddr *)&address, sizeof address) == 0;
	}
	if (!bound || listen(fd, BACKLOG) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

// Only a main window, the first of its class on the display, listens.
void ListenAsInstance(HWND w)
{
	if (w->owner)
		return;
	std::string path = InstancePath(w->className.c_str());
	int fd = path.empty() ? -1 : BindInstanceSocket(path);
	if (fd < 0)
		return;
	Listener *l = new Listener { w, fd, path, {}, {} };
	lstat(path.c_str(), &l->file);
	guint source = g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd, G_IO_IN, OnConnection, l, CloseListener);
	g_signal_connect(w->top, "destroy", G_CALLBACK(StopListening), GUINT_TO_POINTER(source));
}

// One request and its answer; false when no copy of this user answers in time.
static bool Exchange(const std::string &className, const char *request, std::string *answer)
{
	int fd = ConnectToInstance(InstancePath(className.c_str()));
	std::string line = std::string(request) + "\n";

	if (fd < 0)
		return false;
	gint64 deadline = g_get_monotonic_time() + ANSWER_DEADLINE_MS * 1000LL;
	bool answered = send(fd, line.data(), line.size(), MSG_NOSIGNAL) == (ssize_t)line.size() &&
			ReadLine(fd, deadline, answer);
	close(fd);
	return answered;
}

HWND FindRemoteWindow(const char *className)
{
	std::string answer;

	if (!Exchange(className, "ping", &answer))
		return nullptr;
	HWND w = new HWND__;
	w->className = className;
	w->remote = className;
	return w;
}

BOOL RemoteRequest(HWND w, const char *request)
{
	std::string answer;

	return Exchange(w->remote, request, &answer) && answer == "1";
}

static std::string launchToken;

// A desktop hands a program it launches a token that lets its window take the
// focus: XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID for startup
// notification. Kept before GTK takes DESKTOP_STARTUP_ID out of the
// environment, for a copy that finds another running to hand it on.
void KeepLaunchToken(void)
{
	const char *token = g_getenv("XDG_ACTIVATION_TOKEN");

	if (!token)
		token = g_getenv("DESKTOP_STARTUP_ID");
	if (token && IsActivationToken(token))
		launchToken = token;
}

BOOL RemoteFront(HWND w)
{
	return RemoteRequest(w, launchToken.empty() ? "front" : ("front " + launchToken).c_str());
}
