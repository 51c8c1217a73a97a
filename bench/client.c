// The device's side of the BOOTP benchmark: requests from port 68 to the
// limited broadcast, replies matched by xid as a device matches them.
//   client seq N FILE    N requests one at a time, each timed; the latencies
//                        of the answered ones go to FILE, in microseconds
//   client burst N       N requests back to back, then the replies gathered
//   client flood SECONDS RATE   the device's requests one at a time for that
//                        long, while requests from RATE other devices a
//                        second arrive beside them
#include <arpa/inet.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { MESSAGE = 300, OP = 0, XID = 4, FLAGS = 10, CHADDR = 28, VEND = 236, MAX_REQUESTS = 100000 };
static const unsigned char MAC[6] = { 0x02, 0xc4, 0x5b, 0x00, 0x00, 0x00 };
static const unsigned char STRANGER[6] = { 0x02, 0xc4, 0x5b, 0x5f, 0x00, 0x00 };	// and the next 65535
enum { MAX_FLOOD_SECONDS = 60, MAX_FLOOD_RATE = 20000 };
static const int LOST_AFTER_MS = 1000;
static const int WARM_UP = 10;	// first requests fill caches on both sides; they are not timed

static int64_t NowUs(void)
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return (int64_t)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static int OpenSocket(void)
{
	int s = socket(AF_INET, SOCK_DGRAM, 0), on = 1, room = 4 << 20;
	struct sockaddr_in local = { .sin_family = AF_INET, .sin_port = htons(68) };
	const char *link = getenv("DEVICE_LINK");

	// The device has no address: it asks from 0.0.0.0 and hears its link only.
	if (!link || setsockopt(s, SOL_SOCKET, SO_BINDTODEVICE, link, (socklen_t)strlen(link)) != 0) {
		perror("the device's link (DEVICE_LINK)");
		exit(1);
	}
	setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
	setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
	// A whole burst of replies must fit while the requests are still going out.
	setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
	if (bind(s, (struct sockaddr *)&local, sizeof local) != 0) {
		perror("bind to port 68");
		exit(1);
	}
	return s;
}

static void SendRequestFrom(int s, const unsigned char mac[6], uint32_t xid)
{
	static const unsigned char COOKIE[4] = { 99, 130, 83, 99 };
	struct sockaddr_in server = { .sin_family = AF_INET, .sin_port = htons(67),
				      .sin_addr.s_addr = htonl(INADDR_BROADCAST) };
	unsigned char m[MESSAGE] = { [OP] = 1, 1, 6 };
	uint32_t wire = htonl(xid);

	memcpy(m + XID, &wire, 4);
	m[FLAGS] = 0x80;	// no address yet: the answer must be broadcast
	memcpy(m + CHADDR, mac, 6);
	memcpy(m + VEND, COOKIE, sizeof COOKIE);
	m[VEND + 4] = 255;
	if (sendto(s, m, sizeof m, 0, (struct sockaddr *)&server, sizeof server) != MESSAGE) {
		perror("sendto");
		exit(1);
	}
}

static void SendRequest(int s, uint32_t xid)
{
	SendRequestFrom(s, MAC, xid);
}

// The xid of the next reply to arrive before `deadline`, or 0 when none does.
static uint32_t NextReply(int s, int64_t deadline)
{
	unsigned char m[1500];
	uint32_t xid;

	for (int64_t now = NowUs(); now < deadline; now = NowUs()) {
		struct pollfd p = { s, POLLIN, 0 };
		if (poll(&p, 1, (int)((deadline - now + 999) / 1000)) <= 0)
			continue;
		ssize_t n = recv(s, m, sizeof m, 0);
		if (n < MESSAGE || m[OP] != 2 || memcmp(m + CHADDR, MAC, sizeof MAC) != 0)
			continue;
		memcpy(&xid, m + XID, 4);
		if (ntohl(xid) != 0)
			return ntohl(xid);
	}
	return 0;
}

// Microseconds from the request to its reply, -1 when it was lost.
static int64_t TimeOne(int s, uint32_t xid)
{
	int64_t start = NowUs(), deadline = start + LOST_AFTER_MS * 1000;
	uint32_t got;

	SendRequest(s, xid);
	while ((got = NextReply(s, deadline)) != 0)
		if (got == xid)
			return NowUs() - start;
	return -1;
}

static int Compare(const void *a, const void *b)
{
	int64_t x = *(const int64_t *)a, y = *(const int64_t *)b;
	return (x > y) - (x < y);
}

static int64_t Percentile(const int64_t *sorted, int n, int percent)
{
	int rank = (n * percent + 99) / 100;
	return sorted[rank > 0 ? rank - 1 : 0];
}

static int Sequential(int s, int n, const char *path)
{
	int64_t *latency = calloc((size_t)n, sizeof *latency);
	int answered = 0;
	FILE *out = fopen(path, "w");

	if (!latency || !out) {
		perror(path);
		return 1;
	}
	for (int i = 0; i < WARM_UP; i++)
		TimeOne(s, 0x80000000u + (uint32_t)i);
	for (int i = 0; i < n; i++) {
		int64_t us = TimeOne(s, (uint32_t)i + 1);
		if (us >= 0) {
			latency[answered++] = us;
			fprintf(out, "%lld\n", (long long)us);
		}
	}
	fclose(out);
	if (answered == 0) {
		printf("lost=%d\n", n);
		return 1;
	}
	qsort(latency, (size_t)answered, sizeof *latency, Compare);
	printf("p50_us=%lld p90_us=%lld p99_us=%lld lost=%d\n", (long long)Percentile(latency, answered, 50),
	       (long long)Percentile(latency, answered, 90), (long long)Percentile(latency, answered, 99), n - answered);
	return 0;
}

static int Burst(int s, int n)
{
	const uint32_t base = 0x40000000u;	// apart from the xids of the timed requests
	int answered = 0, inOrder = 1;
	uint32_t last = 0, got;
	int64_t start = NowUs(), end = start, giveUp = start + 30 * 1000000LL;

	for (int i = 0; i < n; i++)
		SendRequest(s, base + (uint32_t)i);
	while (answered < n && NowUs() < giveUp && (got = NextReply(s, NowUs() + LOST_AFTER_MS * 1000)) != 0) {
		if (got < base || got - base >= (uint32_t)n)
			continue;	// a late reply to an earlier request
		inOrder &= answered == 0 || got > last;
		last = got;
		answered++;
		end = NowUs();
	}
	printf("sent=%d answered=%d in_order=%s ms=%.1f\n", n, answered, inOrder ? "yes" : "no",
	       (double)(end - start) / 1000);
	return answered == 0;
}

// The strangers' requests go out on a schedule of their own, between the
// device's: a reply is waited for only until the next stranger is due.
static int Flood(int s, int seconds, int rate)
{
	unsigned char mac[6];
	int64_t start = NowUs(), end = start + seconds * 1000000LL, due = start, asked = start;
	int answered = 0, lost = 0, strangers = 0;
	uint32_t xid = 1;

	memcpy(mac, STRANGER, sizeof mac);
	SendRequest(s, xid);
	for (int64_t now = start; now < end; now = NowUs()) {
		if (now >= due) {
			mac[4] = (unsigned char)(strangers >> 8);
			mac[5] = (unsigned char)strangers;
			SendRequestFrom(s, mac, 0x20000000u + (uint32_t)strangers++);
			due = start + strangers * 1000000LL / rate;
			continue;
		}
		uint32_t got = NextReply(s, due < end ? due : end);
		if (got == xid || NowUs() - asked > LOST_AFTER_MS * 1000) {
			answered += got == xid;
			lost += got != xid;
			asked = NowUs();
			SendRequest(s, ++xid);
		}
	}
	printf("seconds=%d strangers_per_s=%d answered_per_s=%d lost=%d\n", seconds,
	       (int)(strangers / seconds), answered / seconds, lost);
	return answered == 0;
}

int main(int argc, char **argv)
{
	int n = argc > 2 ? atoi(argv[2]) : 0;

	if (argc == 4 && strcmp(argv[1], "flood") == 0) {
		int rate = atoi(argv[3]);
		if (n < 1 || n > MAX_FLOOD_SECONDS || rate < 1 || rate > MAX_FLOOD_RATE) {
			fprintf(stderr, "client flood: SECONDS up to %d, RATE up to %d\n", MAX_FLOOD_SECONDS, MAX_FLOOD_RATE);
			return 2;
		}
		return Flood(OpenSocket(), n, rate);
	}
	if (n < 1 || n > MAX_REQUESTS || (strcmp(argv[1], "seq") == 0 && argc != 4) ||
	    (strcmp(argv[1], "burst") != 0 && strcmp(argv[1], "seq") != 0)) {
		fprintf(stderr, "usage: client seq N FILE | client burst N | client flood SECONDS RATE"
			"   (N from 1 to %d)\n", MAX_REQUESTS);
		return 2;
	}
	int s = OpenSocket();
	return strcmp(argv[1], "seq") == 0 ? Sequential(s, n, argv[3]) : Burst(s, n);
}
