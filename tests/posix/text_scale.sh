#!/usr/bin/env bash
# Runs the text scale test once for each font resolution in the table, each
# on an Xvfb display of its own: a desktop's settings, sane or mistaken.
#   text_scale.sh TEST_PROGRAM
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$ROOT/tests/lib/skip.sh"

[ $# -eq 1 ] && [ -x "$1" ] || { echo "usage: $0 TEST_PROGRAM" >&2; exit 2; }
for tool in Xvfb xprop; do
	command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# Xft.dpi, GDK_DPI_SCALE ("-": not set), and the text scale they must give.
CASES=(
	"- - 1"
	"120 - 1.25"
	"- 1.5 1.5"
	"0 - 1"
	"-50 - 1"
	"abc - 1"
	"20 - 0.5"
	"10000 - 4"
	"- 0 1"
	"- 100 4"
	"- -1 1"
)

run_case() {
	local dpi=$1 dpi_scale=$2 expected=$3 fd_file display pid rc=0
	fd_file=$(mktemp)
	Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
	pid=$!
	for _ in $(seq 50); do [ -s "$fd_file" ] && break; sleep 0.1; done
	display=":$(cat "$fd_file")"
	rm -f "$fd_file"
	if [ "$dpi" != - ]; then
		DISPLAY="$display" xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
"
	fi
	local env=(DISPLAY="$display" TEXT_SCALE="$expected")
	[ "$dpi_scale" = - ] || env+=(GDK_DPI_SCALE="$dpi_scale")
	env -u GDK_SCALE -u GDK_DPI_SCALE "${env[@]}" timeout 60 "$PROGRAM" >"$LOG" 2>&1 || rc=$?
	kill "$pid" 2>/dev/null
	wait "$pid" 2>/dev/null || true
	return "$rc"
}

PROGRAM=$1
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT
failed=0
for c in "${CASES[@]}"; do
	read -r dpi dpi_scale expected <<<"$c"
	rc=0
	run_case "$dpi" "$dpi_scale" "$expected" || rc=$?
	[ "$rc" != 77 ] || skip "$(tail -1 "$LOG")"
	if [ "$rc" = 0 ]; then
		echo "ok: Xft.dpi $dpi, GDK_DPI_SCALE $dpi_scale: text scale $expected"
	else
		echo "FAIL: Xft.dpi $dpi, GDK_DPI_SCALE $dpi_scale: not a working window at text scale $expected (exit $rc)"
		grep -E 'Failure|Expected|Which is|^  ' "$LOG" || tail -5 "$LOG"
		failed=1
	fi
done
exit "$failed"
