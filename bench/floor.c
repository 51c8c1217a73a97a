// The least a responder of this design can do: read a request on port 67,
// and broadcast it back as a reply from a socket opened for that reply alone,
// by the adapter the request came in by.
//   floor SECONDS    serves for that long, then exits
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

enum { MESSAGE = 300 };

static int Listen(void)
{
	int s = socket(AF_INET, SOCK_DGRAM, 0), on = 1;
	struct sockaddr_in local = { .sin_family = AF_INET, .sin_port = htons(67) };

	setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
	setsockopt(s, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
	if (bind(s, (struct sockaddr *)&local, sizeof local) != 0) {
		perror("bind to port 67");
		exit(1);
	}
	return s;
}

// A request, and the adapter it came in by.
static ssize_t Receive(int s, unsigned char *message, size_t size, int *adapter)
{
	struct iovec data = { message, size };
	char control[CMSG_SPACE(sizeof(struct in_pktinfo))];
	struct msghdr m = { .msg_iov = &data, .msg_iovlen = 1, .msg_control = control, .msg_controllen = sizeof control };
	ssize_t n = recvmsg(s, &m, 0);

	for (struct cmsghdr *c = n >= 0 ? CMSG_FIRSTHDR(&m) : NULL; c; c = CMSG_NXTHDR(&m, c))
		if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
			*adapter = ((struct in_pktinfo *)CMSG_DATA(c))->ipi_ifindex;
	return n;
}

static void Reply(unsigned char *message, int adapter)
{
	int s = socket(AF_INET, SOCK_DGRAM, 0), on = 1;
	struct sockaddr_in device = { .sin_family = AF_INET, .sin_port = htons(68),
				      .sin_addr.s_addr = htonl(INADDR_BROADCAST) };

	setsockopt(s, SOL_SOCKET, SO_BINDTOIFINDEX, &adapter, sizeof adapter);
	setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
	message[0] = 2;
	sendto(s, message, MESSAGE, 0, (struct sockaddr *)&device, sizeof device);
	close(s);
}

int main(int argc, char **argv)
{
	unsigned char message[512];
	int adapter = 0;
	int seconds = argc == 2 ? atoi(argv[1]) : 0;

	if (seconds < 1) {
		fprintf(stderr, "usage: floor SECONDS\n");
		return 2;
	}
	alarm((unsigned)seconds);	// ends the program wherever it is
	for (int s = Listen();;)
		if (Receive(s, message, sizeof message, &adapter) >= MESSAGE && message[0] == 1)
			Reply(message, adapter);
}
