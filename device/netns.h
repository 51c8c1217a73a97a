// Whether the process may broadcast: only inside a private network namespace.
#ifndef NETNS_H
#define NETNS_H

bool InHostNetworkNamespace(void);

// The namespace's link, the first interface that is up and not loopback:
// where a device without an address asks for one. Its index, 0 for none.
unsigned NamespaceLink(void);

#endif
