// The far end of the in-process tests, on the C library's sockets: the BOOTP
// peer on ports 67/68, the command service on 513, and a look into the
// program's own descriptors. It names no socket call and no Windows type, so
// that the tests, which include the program's headers, can include it.
// Addresses are host order; every wait is bounded in milliseconds.
#ifndef TESTS_INPROC_WIRE_H
#define TESTS_INPROC_WIRE_H

#include <stdint.h>
#include <string>

namespace wire {

const uint32_t LOOPBACK = 0x7f000001;

const uint32_t BROADCAST = 0xffffffff;

int Datagram(uint32_t address, int port);	// UDP bound there, -1 on failure
// UDP on the device's side of the link (NS_DEVICE, DEVICE_LINK), which holds
// no address: it asks from 0.0.0.0 and hears the broadcasts that reach it.
int DeviceDatagram(int port);
bool SendTo(int fd, uint32_t address, int port, const std::string &data);
bool Receive(int fd, std::string *data, int timeout);	// the next datagram, or a stream's next bytes
int PeekLength(int fd);				// the waiting datagram's length, -1 for none

int Listen(int port);				// TCP on 127.0.0.1, -1 on failure
int Accept(int listener, int timeout);		// -1 when no connection came
bool Send(int fd, const std::string &data);
std::string ReadUntil(int fd, size_t count, int timeout);	// at most count bytes
void Close(int fd);

int Unread(int fd);				// bytes waiting in a socket's receive queue
bool SetSendBuffer(int fd, int size);
// Sends copies of data without blocking until the socket would block: their
// count, or -1 when it never would within limit sends.
int FillSendBuffer(int fd, const std::string &data, int limit);
bool WaitWritable(int fd, int timeout);

// A peer at full speed, on a thread of its own, for at most milliseconds or
// until StopFlood: every connection to the listener answered with data over
// and over, without end, or datagrams sent to a port one after another.
void FloodConnections(int listener, const std::string &data, int milliseconds);
void FloodDatagrams(int fd, uint32_t address, int port, const std::string &data, int milliseconds);
void StopFlood(void);

// The lowest descriptor number free now.
int LowestFreeDescriptor(void);
// Sets the soft limit on descriptors; the old one, or -1.
long SetDescriptorLimit(long limit);

double CpuMilliseconds(void);			// user and system time of the process so far
int Shell(const std::string &command);		// its exit status, -1 when it did not run

}

#endif
