// Windows of other processes. A main window listens on an abstract Unix
// socket named after its user, display and class; another copy finds it
// there, and asks it to come to the front, to restore itself, to say
// whether it is minimised, or to take a posted message. One request a
// connection, one line each way.
#include <glib-unix.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include "window.h"

static socklen_t InstanceAddress(const char *className, sockaddr_un *address)
{
	const char *display = g_getenv("DISPLAY");
	std::string name = std::string("quorlan-win32/") + std::to_string(getuid()) + "/" +
			   (display ? display : "") + "/" + className;

	for (char &c : name)
		c = g_ascii_toupper(c);
	*address = sockaddr_un {};
	address->sun_family = AF_UNIX;
	size_t length = std::min(name.size(), sizeof address->sun_path - 1);
	memcpy(address->sun_path + 1, name.data(), length);	// abstract: a leading zero byte
	return (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + length);
}

static std::string ReadLine(int fd)
{
	char line[128];
	size_t n = 0;

	while (n < sizeof line - 1 && read(fd, line + n, 1) == 1 && line[n] != '\n')
		n++;
	return std::string(line, n);
}

static std::string Answer(HWND w, const std::string &request)
{
	unsigned message;
	unsigned long wParam;
	long lParam;

	if (request == "front") {
		gtk_window_present(GTK_WINDOW(w->top));
		return "1";
	}
	if (request == "restore") {
		gtk_window_deiconify(GTK_WINDOW(w->top));
		gtk_widget_show(w->top);
		return "1";
	}
	if (request == "iconic")
		return IsIconic(w) ? "1" : "0";
	if (sscanf(request.c_str(), "post %u %lu %ld", &message, &wParam, &lParam) == 3)
		return PostMessageA(w, message, wParam, lParam) ? "1" : "0";
	return "0";
}

struct Listener {
	HWND window;
	int fd;
};

// A peer gets a short time to speak, so that a stuck one cannot hold the loop.
static gboolean OnInstanceRequest(gint listener, GIOCondition, gpointer data)
{
	HWND w = ((Listener *)data)->window;
	int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);

	if (fd < 0)
		return G_SOURCE_CONTINUE;
	timeval limit = { 0, 200000 };
	setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
	std::string answer = Answer(w, ReadLine(fd)) + "\n";
	(void)!write(fd, answer.data(), answer.size());
	close(fd);
	return G_SOURCE_CONTINUE;
}

static void CloseListener(gpointer data)
{
	close(((Listener *)data)->fd);
	delete (Listener *)data;
}

static void StopListening(gpointer source)
{
	g_source_remove(GPOINTER_TO_UINT(source));
}

// Only a main window, the first of its class on the display, listens.
void ListenAsInstance(HWND w)
{
	sockaddr_un address;
	socklen_t length = InstanceAddress(w->className.c_str(), &address);

	if (w->owner)
		return;
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (fd < 0)
		return;
	if (bind(fd, (sockaddr *)&address, length) != 0 || listen(fd, 4) != 0) {
		close(fd);
		return;
	}
	guint source = g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd, G_IO_IN, OnInstanceRequest,
					  new Listener { w, fd }, CloseListener);
	g_object_set_data_full(G_OBJECT(w->top), "win32-instance", GUINT_TO_POINTER(source), StopListening);
}

// One request and its answer; false when no window of the class listens.
static bool Exchange(const std::string &className, const char *request, std::string *answer)
{
	sockaddr_un address;
	socklen_t length = InstanceAddress(className.c_str(), &address);
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	std::string line = std::string(request) + "\n";

	if (fd < 0)
		return false;
	timeval limit = { 2, 0 };
	setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
	bool sent = connect(fd, (sockaddr *)&address, length) == 0 && write(fd, line.data(), line.size()) >= 0;
	if (sent)
		*answer = ReadLine(fd);
	close(fd);
	return sent;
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
