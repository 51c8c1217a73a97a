// The privileged sockets, bound before the capabilities go, and handed to
// the program's bind. This runs first in main: what ran before it is the
// dynamic loader, which ignores LD_PRELOAD and its kind in a process that
// an executable's file capabilities started, and the libraries' own
// initialisers, which load nothing.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>
#include "privilege.h"
#include "unixsock.h"

namespace privilege {

namespace {

struct Bound {
	bool stream;
	sockaddr_in address;
	int fd;		// -1 when the bind failed
	int error;	// the WinSock number of that failure
};

// The declared sockets that the program has not bound yet.
std::vector<Bound> bound;

[[noreturn]] void Die(const char *what)
{
	fprintf(stderr, "%s: %s\n", what, strerror(errno));
	exit(1);
}

Bound BindOne(const PrivilegedSocket &declared)
{
	Bound b = { declared.stream, {}, -1, 0 };

	b.address.sin_family = AF_INET;
	b.address.sin_port = htons(declared.port);
	if (inet_pton(AF_INET, declared.address, &b.address.sin_addr) != 1) {
		errno = EINVAL;	// the build declared no IPv4 address
		Die(declared.address);
	}
	// The same kind of socket as the program's own, so that it can take its place.
	int fd = unixsock::Open(declared.stream, 0, 0);
	if (fd < 0) {
		b.error = -fd;
	} else if (bind(fd, (const sockaddr *)&b.address, sizeof b.address) != 0) {
		b.error = unixsock::ErrorFromErrno(errno);
		close(fd);
	} else {
		b.fd = fd;
	}
	return b;
}

// no_new_privs rather than securebits: it needs no capability itself, so it
// holds for a user's process as for root's, and it keeps an execve from
// granting anything, the capabilities that root's execve would give back
// included.
void DropCapabilities()
{
	__user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
	__user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};

	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
		Die("no_new_privs");
	if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0)
		Die("clearing the ambient capabilities");
	if (syscall(SYS_capset, &header, none) != 0)
		Die("dropping the capabilities");
}

}

void BindThenDrop(const PrivilegedSocket *declared)
{
	for (; declared->port; declared++)
		bound.push_back(BindOne(*declared));
	DropCapabilities();
}

int Bind(int fd, bool stream, const void *address)
{
	sockaddr_in wanted;

	memcpy(&wanted, address, sizeof wanted);	// the WinSock family, 2, is AF_INET's number too
	for (auto b = bound.begin(); b != bound.end(); ++b) {
		if (b->stream != stream || wanted.sin_family != AF_INET || wanted.sin_port != b->address.sin_port ||
		    wanted.sin_addr.s_addr != b->address.sin_addr.s_addr)
			continue;
		Bound taken = *b;
		bound.erase(b);
		if (taken.fd < 0)
			return -taken.error;
		// Options set on fd before its bind are lost with it: the programs bind first.
		int result = dup3(taken.fd, fd, O_CLOEXEC) < 0 ? -unixsock::ErrorFromErrno(errno) : 0;
		close(taken.fd);
		return result;
	}
	return unixsock::Bind(fd, address);
}

}
