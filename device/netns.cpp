// The stand-in broadcasts BOOTP requests, so it refuses to run where the
// host's own network could hear it.
#include <dirent.h>
#include <net/if.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include "netns.h"

static bool SameFile(const struct stat *a, const struct stat *b)
{
	return a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

// A namespace made with `ip netns add` is bind-mounted under /run/netns.
static bool InNamedNetworkNamespace(const struct stat *self)
{
	DIR *dir = opendir("/run/netns");
	struct dirent *entry;
	bool found = false;

	if (dir == NULL)
		return false;
	while (!found && (entry = readdir(dir)) != NULL) {
		char path[300];
		struct stat named;
		snprintf(path, sizeof path, "/run/netns/%s", entry->d_name);
		found = entry->d_name[0] != '.' && stat(path, &named) == 0 && SameFile(self, &named);
	}
	closedir(dir);
	return found;
}

// The host's namespace is the one of PID 1. Some containers hide PID 1's
// namespace even from root; then only a namespace that `ip netns` made, as
// the tests do, counts as private. Anything that cannot be told is the host.
bool InHostNetworkNamespace(void)
{
	struct stat self, host;

	if (stat("/proc/self/ns/net", &self) != 0)
		return true;
	if (stat("/proc/1/ns/net", &host) == 0)
		return SameFile(&self, &host);
	return !InNamedNetworkNamespace(&self);
}

unsigned NamespaceLink(void)
{
	struct if_nameindex *all = if_nameindex();
	int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	unsigned link = 0;

	for (struct if_nameindex *i = all; all && fd >= 0 && i->if_index && !link; i++) {
		struct ifreq request;
		memset(&request, 0, sizeof request);
		snprintf(request.ifr_name, sizeof request.ifr_name, "%s", i->if_name);
		if (ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP) &&
		    !(request.ifr_flags & IFF_LOOPBACK))
			link = i->if_index;
	}
	if (fd >= 0)
		close(fd);
	if (all)
		if_freenameindex(all);
	return link;
}
