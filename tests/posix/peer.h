// The far end of the tests' loopback connections, on the C library's
// sockets. Like posix/unixsock.h it names no socket call and no Windows
// type, so that the tests of our winsock.h can include it. Ports are in host
// order; every wait is bounded by a timeout in milliseconds.
#ifndef TESTS_POSIX_PEER_H
#define TESTS_POSIX_PEER_H

#include <stdint.h>
#include <string>

namespace peer {

int Listen(int *port, int receiveBuffer = 0);	// TCP on 127.0.0.1, an ephemeral port
int Accept(int listener, int timeout);		// -1 when none came
int Datagram(int *port);			// UDP bound on 127.0.0.1
int HoldPort(bool stream, int port);		// binds 127.0.0.1:port, -1 on failure
int UnusedPort(void);				// a loopback TCP port with no listener
int LocalPort(int fd);

bool SendTo(int fd, int port, const std::string &data);
bool Send(int fd, const std::string &data);
int Drain(int fd);				// reads what waits without blocking; the count
bool SeesEnd(int fd, int timeout);		// the next read finds the end of stream
void Close(int fd);
void Reset(int fd);				// closes with a reset (SO_LINGER 0)

int SendBuffer(int fd, int size);		// sets SO_SNDBUF; 0 on success
bool Broadcasting(int fd);			// SO_BROADCAST is on
// What a socket is bound and connected to, its status flags, options and
// waiting bytes, in words; and which kernel socket it is.
std::string State(int fd);
int Identity(int fd);

// A BOOTP client on port 68 of one link of a namespace ("" for this one).
int Client(const std::string &ns, const std::string &link);
bool Ask(int client, uint32_t to);		// a request to port 67 of to (network order)
std::string Heard(int client, int timeout);	// the next datagram's source address, or "none"

}

#endif
