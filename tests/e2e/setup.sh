# The start of every end-to-end test: a private test network and a desktop
# of its own, both gone when the test ends. Source it first.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../lib/skip.sh"
. "$here/../net/testnet.sh"
. "$here/../net/events.sh"
. "$here/desktop.sh"
need_root
desktop_need
testnet_up
# Windows holds a route for the limited broadcast; Wine meets Linux's table.
if [ "$E2E_BUILD" = windows ]; then testnet_windows_broadcast; fi
if [ "${E2E_TOPOLOGY:-}" = second-adapter ]; then testnet_second_adapter; fi
desktop_up
testnet_on_exit desktop_down
