#!/bin/sh
# Starts kelvory. Port 67 is privileged: the copy that may bind it runs for
# root and the members of the group kelvory only. Anyone else gets the copy
# without the capability, which starts as well and says in its own box that
# the port was refused (10013).
copies=$(dirname "$(readlink -f "$0")")/../@CMAKE_INSTALL_LIBEXECDIR@/quorlan-utilities
if [ -x "$copies/port67/kelvory" ]; then
	exec "$copies/port67/kelvory" "$@"
fi
exec "$copies/kelvory" "$@"
