// The least a responder of this design can do: read a request on port 67,
// and broadcast it back as a reply from a socket opened for that reply alone.
//   floor SECONDS    serves for that long, then exits
#include <arpa/inet.h>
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
	if (bind(s, (struct sockaddr *)&local, sizeof local) != 0) {
		perror("bind to port 67");
		exit(1);
	}
	return s;
}

static void Reply(unsigned char *message)
{
	int s = socket(AF_INET, SOCK_DGRAM, 0), on = 1;
	struct sockaddr_in device = { .sin_family = AF_INET, .sin_port = htons(68),
				      .sin_addr.s_addr = htonl(INADDR_BROADCAST) };

	setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
	message[0] = 2;
	sendto(s, message, MESSAGE, 0, (struct sockaddr *)&device, sizeof device);
	close(s);
}

int main(int argc, char **argv)
{
	unsigned char message[512];
	int seconds = argc == 2 ? atoi(argv[1]) : 0;

	if (seconds < 1) {
		fprintf(stderr, "usage: floor SECONDS\n");
		return 2;
	}
	alarm((unsigned)seconds);	// ends the program wherever it is
	for (int s = Listen();;)
		if (recv(s, message, sizeof message, 0) >= MESSAGE && message[0] == 1)
			Reply(message);
}
