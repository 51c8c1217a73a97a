#!/usr/bin/env bash
# loaded.sh COMMAND...: runs COMMAND, an end-to-end test, while two busy
# loops hold both cores of a small machine, as a user's build does. The loops
# end with the test, and after 10 minutes whatever happens to it.
set -euo pipefail
loops=()
trap 'kill "${loops[@]}" 2>/dev/null || true' EXIT
trap 'exit 143' TERM INT HUP
for _ in 1 2; do
	timeout 600 sh -c 'while :; do :; done' &
	loops+=($!)
done
"$@"
