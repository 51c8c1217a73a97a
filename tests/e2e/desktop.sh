# The desktop of the end-to-end tests: an Xvfb display, the programs in the
# tool's namespace, and helpers that drive the desktop with xdotool and read it
# back from screenshots. Source after testnet.sh.
#
# Taken from the environment: E2E_BUILD, which build runs (windows: the .exe
# files under Wine, the default; native: the Linux binaries); KELVORY, ZENDREL
# and POST_MESSAGE, that build's programs; WINEPREFIX (made by wine_prefix.sh)
# for Wine; SHOTS, the folder that keeps the screenshots; and E2E_AT_BRIDGE,
# set by atspi.sh, to start the native programs with their accessibility bridge.

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
: "${E2E_BUILD:=windows}"
: "${SHOTS:=$PWD/screenshots}"
mkdir -p "$SHOTS"
case $E2E_BUILD in
windows)
	export WINEDEBUG=-all
	# The window that covers another one, and a text that it shows.
	COVER=(notepad)
	COVER_TEXT=Notepad
	;;
native)
	# As big as the screen: it hides the other window wherever that stands.
	COVER=(xmessage -geometry 1024x768+0+0 "Covering window")
	COVER_TEXT="Covering window"
	;;
*)
	echo "E2E_BUILD is windows or native, not $E2E_BUILD" >&2
	exit 2
	;;
esac

desktop_need() {
	local tool
	for tool in Xvfb xdotool tesseract convert import; do
		command -v "$tool" >/dev/null || skip "$tool is not installed"
	done
	if [ "$E2E_BUILD" = windows ]; then
		for tool in wine wineserver; do
			command -v "$tool" >/dev/null || skip "$tool is not installed"
		done
		[ -f "$WINEPREFIX/system.reg" ] || skip "no Wine prefix at $WINEPREFIX"
	else
		command -v xmessage >/dev/null || skip "xmessage is not installed"
	fi
}

# Starts Xvfb on a free display; it goes when the test ends.
desktop_up() {
	local fd_file
	desktop_need
	fd_file=$(mktemp)
	Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
	XVFB_PID=$!
	for _ in $(seq 50); do [ -s "$fd_file" ] && break; sleep 0.1; done
	export DISPLAY=":$(cat "$fd_file")"
	rm -f "$fd_file"
	# What wait_text has read, by the screen's hash.
	READINGS=$(mktemp -d)
	[ "$DISPLAY" != ":" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
	if [ "$E2E_BUILD" = windows ]; then
		# A wineserver left from another namespace would open this test's sockets there.
		wineserver -k 2>/dev/null || true
		wineserver -w 2>/dev/null || true
	fi
}

desktop_down() {
	[ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
	XVFB_PID=
	[ -z "${READINGS:-}" ] || rm -rf "$READINGS"
}

# run_program NAME PROGRAM: starts PROGRAM in the tool's namespace, in the
# background; its exit code lands in $SHOTS/NAME.rc. PROGRAM "cover" is a
# window of another program, with COVER_TEXT in it.
run_program() {
	local name=$1 run=("$2")
	[ "$2" = cover ] && run=("${COVER[@]}")
	if [ "$E2E_BUILD" = windows ]; then
		run=(wine "${run[@]}")
	elif [ "$2" != cover ] && [ -z "${E2E_AT_BRIDGE:-}" ]; then
		run=(env NO_AT_BRIDGE=1 "${run[@]}")
	fi
	rm -f "$SHOTS/$name.rc"
	( in_tool "${run[@]}" >"$SHOTS/$name.log" 2>&1; echo $? >"$SHOTS/$name.rc" ) &
}

# wait_exit NAME SECONDS: the exit code of a program started by run_program.
wait_exit() {
	local name=$1 deadline=$((SECONDS + $2))
	while [ ! -s "$SHOTS/$name.rc" ]; do
		[ $SECONDS -lt "$deadline" ] || { echo "timeout"; return 0; }
		sleep 0.2
	done
	cat "$SHOTS/$name.rc"
}

# post CLASS MESSAGE WPARAM: posts a window message to a running program.
post() {
	if [ "$E2E_BUILD" = windows ]; then
		in_tool wine "$POST_MESSAGE" "$@"
	else
		in_tool "$POST_MESSAGE" "$@"
	fi
}

# program_pids NAME: the processes of program NAME (kelvory or zendrel) and,
# under Wine, the wineserver that does its socket work; only those in this
# test's namespace, not those of tests running beside it.
program_pids() {
	local ours pid pids
	ours=" $(ip netns pids "$NS_TOOL" | tr '\n' ' ') "
	if [ "$E2E_BUILD" = windows ]; then
		pids=$(pgrep -if "$1\.exe|wineserver")
	else
		pids=$(pgrep -x "$1")
	fi
	for pid in $pids; do
		[[ $ours != *" $pid "* ]] || echo "$pid"
	done
}

# cpu_ticks NAME: user and system time of program NAME so far, in clock
# ticks; a program that spins on its socket keeps them busy.
cpu_ticks() {
	local pids
	pids=$(program_pids "$1")
	[ -n "$pids" ] || { echo "FAIL: no $1 process in the test's namespace" >&2; exit 1; }
	for pid in $pids; do cat "/proc/$pid/stat" 2>/dev/null; done | awk '{ t += $14 + $15 } END { print t }'
}

shoot() {
	import -window root "$SHOTS/$1.png"
}

# settle SHOT: keeps the screen as SHOT once two dumps of it 0.3 s apart are
# alike, as a person waits for a window to finish drawing, and prints their
# hash; fails when the screen changes for 20 s on end. A dump takes a tenth
# of a second where a reading takes seconds. (xwd would be quicker, but shows
# Wine's dialogs black.)
settle() {
	local dump=$SHOTS/$1.ppm hash previous=
	for _ in $(seq 60); do
		import -window root "ppm:$dump"
		hash=$(md5sum <"$dump")
		if [ "$hash" = "$previous" ]; then
			convert "$dump" "$SHOTS/$1.png"
			rm "$dump"
			echo "${hash%% *}"
			return 0
		fi
		previous=$hash
		sleep 0.3
	done
	echo "FAIL: the screen does not settle ($dump)" >&2
	return 1
}

# ocr_input SHOT [OPTION...]: the screen as tesseract reads it best: grey,
# with convert's OPTIONs, scaled up four times.
ocr_input() {
	convert "$SHOTS/$1.png" -colorspace Gray "${@:2}" -resize 400% png:-
}

screen_text() {
	shoot "$1"
	read_shot "$1"
}

# Read twice: as a page, and as sparse text, which finds the captions and
# dialog texts that stand over a busy window.
read_shot() {
	ocr_input "$1" | tesseract stdin stdout 2>/dev/null
	ocr_input "$1" | tesseract stdin stdout --psm 11 2>/dev/null
}

# The selected text of a focused field, white on GTK's light blue, is read
# only with the mid-tones darkened, which loses the light captions: a third
# reading, for the screens that the first two do not match.
read_selected() {
	ocr_input "$1" -level 50%,100% | tesseract stdin stdout --psm 11 2>/dev/null
}

# wait_text SHOT SECONDS LINE...: until every line shows on the screen,
# compared loosely (case and blanks folded, a misread glyph forgiven). A
# reading takes seconds, on a loaded machine ten: the screen is read only
# once it has settled, and each screen once (its text kept by its hash), so
# that neither a screen still drawing nor one that has not changed yet
# costs a reading.
wait_text() {
	local shot=$1 deadline=$((SECONDS + $2)) hash
	shift 2
	while :; do
		hash=$(settle "$shot") || return 1
		[ -f "$READINGS/$hash" ] || read_shot "$shot" >"$READINGS/$hash"
		cp "$READINGS/$hash" "$SHOTS/$shot.txt"
		python3 "$E2E_DIR/ocr_match.py" "$SHOTS/$shot.txt" "$@" >/dev/null && return 0
		[ -f "$READINGS/$hash.selected" ] || read_selected "$shot" >"$READINGS/$hash.selected"
		cat "$READINGS/$hash.selected" >>"$SHOTS/$shot.txt"
		python3 "$E2E_DIR/ocr_match.py" "$SHOTS/$shot.txt" "$@" >/dev/null && return 0
		[ $SECONDS -lt "$deadline" ] || break
		sleep 0.2
	done
	echo "FAIL: the screen ($SHOTS/$shot.png) does not show:"
	python3 "$E2E_DIR/ocr_match.py" "$SHOTS/$shot.txt" "$@"
	return 1
}

# click_word SHOT WORD: clicks the middle of the first word on the screen
# that reads WORD, read as sparse text like the captions.
click_word() {
	local box
	shoot "$1"
	box=$(ocr_input "$1" | tesseract stdin stdout --psm 11 tsv 2>/dev/null |
		awk -F'\t' -v w="$2" '$12 == w { print int(($7 + $9 / 2) / 4), int(($8 + $10 / 2) / 4); exit }')
	[ -n "$box" ] || { echo "FAIL: no word $2 on the screen ($SHOTS/$1.png)"; return 1; }
	xdotool mousemove $box click 1
}

keys() {
	xdotool key --delay 80 "$@"
}

type_text() {
	xdotool type --delay 40 "$1"
}

# fill_configure MAC TARGET HOST: Kelvory's CONFIGURE dialog, open and with
# the keys, filled field by field and accepted.
fill_configure() {
	type_text "$1"
	keys Tab
	type_text "$2"
	keys Tab
	type_text "$3"
	keys Return
}
