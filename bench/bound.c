// Starts a BOOTP responder and returns once it listens: the time from its
// exec to UDP port 67 bound in this network namespace, its pid and the
// monotonic clock's microseconds at its exec. The
// responder goes on running, its output on the standard error.
//   bound SECONDS PROGRAM [ARGUMENT...]
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

static int64_t NowUs(void)
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return (int64_t)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

// /proc/net/udp lists the sockets of the reader's namespace, a socket made
// for a Wine program by its wineserver too.
static int PortBound(unsigned port)
{
	char line[256];
	unsigned local;
	int found = 0;
	FILE *f = fopen("/proc/net/udp", "r");

	if (!f)
		return 0;
	while (!found && fgets(line, sizeof line, f))
		found = sscanf(line, " %*d: %*x:%x", &local) == 1 && local == port;
	fclose(f);
	return found;
}

int main(int argc, char **argv)
{
	int seconds = argc > 2 ? atoi(argv[1]) : 0;

	if (seconds < 1) {
		fprintf(stderr, "usage: bound SECONDS PROGRAM [ARGUMENT...]\n");
		return 2;
	}
	if (PortBound(67)) {
		fprintf(stderr, "bound: port 67 is taken already\n");
		return 1;
	}
	int64_t start = NowUs(), deadline = start + seconds * 1000000LL;
	pid_t pid = fork();
	if (pid == 0) {
		dup2(2, 1);	// the caller reads this program's output alone
		execvp(argv[2], argv + 2);
		perror(argv[2]);
		_exit(127);
	}
	while (!PortBound(67)) {
		if (waitpid(pid, NULL, WNOHANG) == pid) {
			fprintf(stderr, "bound: %s ended before it bound port 67\n", argv[2]);
			return 1;
		}
		if (NowUs() > deadline) {
			fprintf(stderr, "bound: %s did not bind port 67 in %d s\n", argv[2], seconds);
			kill(pid, SIGKILL);
			return 1;
		}
		usleep(200);
	}
	printf("pid=%d us=%lld exec_us=%lld\n", (int)pid, (long long)(NowUs() - start), (long long)start);
	return 0;
}
