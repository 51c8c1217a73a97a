// The tests' far end, on the C library's sockets.
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include "wire.h"

namespace wire {

static sockaddr_in Address(uint32_t address, int port)
{
	sockaddr_in a;
	memset(&a, 0, sizeof a);
	a.sin_family = AF_INET;
	a.sin_port = htons((uint16_t)port);
	a.sin_addr.s_addr = htonl(address);
	return a;
}

static bool Wait(int fd, short events, int timeout)
{
	pollfd p = { fd, events, 0 };
	return poll(&p, 1, timeout) == 1 && (p.revents & (events | POLLHUP | POLLERR));
}

// A socket of TYPE bound to address and port, the port reusable at once.
static int Bound(int type, uint32_t address, int port)
{
	int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
	int on = 1;
	sockaddr_in a = Address(address, port);

	if (fd < 0)
		return -1;
	setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
	if (bind(fd, (sockaddr *)&a, sizeof a) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

int Datagram(uint32_t address, int port)
{
	return Bound(SOCK_DGRAM, address, port);
}

// Made in the device's namespace, the socket stays in it when this thread
// comes back to the tool's.
int DeviceDatagram(int port)
{
	const char *ns = getenv("NS_DEVICE"), *link = getenv("DEVICE_LINK");
	int device = ns ? open(("/run/netns/" + std::string(ns)).c_str(), O_RDONLY | O_CLOEXEC) : -1;
	int tool = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
	int fd = -1, on = 1;

	if (device >= 0 && tool >= 0 && link && setns(device, CLONE_NEWNET) == 0) {
		fd = Bound(SOCK_DGRAM, 0, port);
		if (fd >= 0 && (setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, link, strlen(link)) != 0 ||
				setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)) {
			close(fd);
			fd = -1;
		}
		if (setns(tool, CLONE_NEWNET) != 0)
			abort();	// the test would go on in the wrong network
	}
	if (device >= 0)
		close(device);
	if (tool >= 0)
		close(tool);
	return fd;
}

bool SendTo(int fd, uint32_t address, int port, const std::string &data)
{
	sockaddr_in a = Address(address, port);
	return sendto(fd, data.data(), data.size(), 0, (sockaddr *)&a, sizeof a) == (ssize_t)data.size();
}

bool Receive(int fd, std::string *data, int timeout)
{
	char buffer[65536];

	if (!Wait(fd, POLLIN, timeout))
		return false;
	ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
	if (n < 0)
		return false;
	data->assign(buffer, (size_t)n);
	return true;
}

int PeekLength(int fd)
{
	char buffer[65536];
	ssize_t n = recv(fd, buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT | MSG_TRUNC);
	return n < 0 ? -1 : (int)n;
}

int Listen(int port)
{
	int fd = Bound(SOCK_STREAM, LOOPBACK, port);

	if (fd >= 0 && listen(fd, 4) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

int Accept(int listener, int timeout)
{
	return Wait(listener, POLLIN, timeout) ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
}

bool Send(int fd, const std::string &data)
{
	size_t sent = 0;

	while (sent < data.size()) {
		if (!Wait(fd, POLLOUT, 5000))
			return false;
		ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (n < 0 && errno != EAGAIN && errno != EINTR)
			return false;
		if (n > 0)
			sent += (size_t)n;
	}
	return true;
}

static int64_t Now(void)
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

std::string ReadUntil(int fd, size_t count, int timeout)
{
	std::string got;
	int64_t deadline = Now() + timeout;
	char buffer[4096];

	while (got.size() < count) {
		int left = std::max(0, (int)(deadline - Now()));
		if (!Wait(fd, POLLIN, left))
			break;
		ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - got.size()), MSG_DONTWAIT);
		if (n <= 0)
			break;
		got.append(buffer, (size_t)n);
	}
	return got;
}

void Close(int fd)
{
	if (fd >= 0)
		close(fd);
}

int Unread(int fd)
{
	int count = -1;
	return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

bool SetSendBuffer(int fd, int size)
{
	return setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) == 0;
}

int FillSendBuffer(int fd, const std::string &data, int limit)
{
	for (int i = 0; i < limit; i++)
		if (send(fd, data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0)
			return errno == EAGAIN || errno == EWOULDBLOCK ? i : -1;
	return -1;
}

bool WaitWritable(int fd, int timeout)
{
	return Wait(fd, POLLOUT, timeout);
}

static std::thread flood;
static std::atomic<bool> floodStopped;
static const long FLOOD_SENDS = 20000000;	// a bound on any flood, whatever its time

static bool Flooding(int64_t deadline)
{
	return !floodStopped && Now() < deadline;
}

static void StartFlood(const std::function<void(int64_t deadline)> &run, int milliseconds)
{
	StopFlood();
	floodStopped = false;
	flood = std::thread(run, Now() + milliseconds);
}

void StopFlood(void)
{
	floodStopped = true;
	if (flood.joinable())
		flood.join();
}

// The newest connection gets the flood: the client closes the one before
// when it starts another command. Requests are read and dropped.
void FloodConnections(int listener, const std::string &data, int milliseconds)
{
	StartFlood([=](int64_t deadline) {
		int fd = -1;
		char request[4096];
		for (long sends = 0; sends < FLOOD_SENDS && Flooding(deadline);) {
			int next = Accept(listener, fd < 0 ? 10 : 0);
			if (next >= 0) {
				Close(fd);
				fd = next;
			}
			if (fd < 0 || !Wait(fd, POLLOUT, 10))
				continue;
			while (recv(fd, request, sizeof request, MSG_DONTWAIT) > 0)
				;
			sends++;
			if (send(fd, data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && errno != EAGAIN) {
				Close(fd);
				fd = -1;
			}
		}
		Close(fd);
	}, milliseconds);
}

void FloodDatagrams(int fd, uint32_t address, int port, const std::string &data, int milliseconds)
{
	StartFlood([=](int64_t deadline) {
		sockaddr_in a = Address(address, port);
		for (long sends = 0; sends < FLOOD_SENDS && Flooding(deadline); sends++)
			sendto(fd, data.data(), data.size(), 0, (sockaddr *)&a, sizeof a);
	}, milliseconds);
}

int LowestFreeDescriptor(void)
{
	int fd = fcntl(0, F_DUPFD, 0);
	if (fd >= 0)
		close(fd);
	return fd;
}

long SetDescriptorLimit(long limit)
{
	rlimit r;

	if (getrlimit(RLIMIT_NOFILE, &r) != 0)
		return -1;
	long old = (long)r.rlim_cur;
	r.rlim_cur = (rlim_t)limit;
	return setrlimit(RLIMIT_NOFILE, &r) == 0 ? old : -1;
}

double CpuMilliseconds(void)
{
	rusage u;
	getrusage(RUSAGE_SELF, &u);
	return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

int Shell(const std::string &command)
{
	int status = system(command.c_str());
	return status < 0 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

}
