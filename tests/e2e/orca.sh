# The screen reader that Debian ships, on the accessibility stack of
# atspi.sh: Orca speaking through speech-dispatcher, whose one output module
# writes each utterance as a line of SPEECH instead of sounding it. Source
# after atspi.sh; call orca_up after atspi_up.

orca_need() {
	command -v orca >/dev/null || skip "orca is not installed"
	command -v speech-dispatcher >/dev/null || skip "speech-dispatcher is not installed"
	[ -x /usr/lib/speech-dispatcher-modules/sd_generic ] || skip "speech-dispatcher's generic module is missing"
}

# Each utterance becomes a line of the file, its line breaks blanks, as it
# is handed to the synthesizer; the symbols are left as Orca spoke them, and
# the sound goes nowhere.
speech_up() {
	local conf=$XDG_RUNTIME_DIR/speechd
	mkdir -p "$conf/modules"
	cat >"$conf/speechd.conf" <<-CONF
		AddModule "record" "sd_generic" "record.conf"
		DefaultModule record
		LanguageDefaultModule "en" "record"
		DefaultLanguage "en"
		AudioOutputMethod "alsa"
		AudioALSADevice "null"
	CONF
	cat >"$conf/modules/record.conf" <<-CONF
		GenericExecuteSynth "printf '%s' '\$DATA' | tr -s '[:cntrl:]' ' ' >>$SPEECH; echo >>$SPEECH"
		GenericLanguage "en" "en" "utf-8"
		AddVoice "en" "MALE1" "en"
	CONF
	export SPEECHD_ADDRESS="unix_socket:$conf/speechd.sock"
	speech-dispatcher --run-daemon --config-dir "$conf" --socket-path "$conf/speechd.sock" \
		--pid-file "$conf/pid" --log-dir "$conf" --timeout 0 >/dev/null 2>&1
	for _ in $(seq 50); do [ -S "$conf/speechd.sock" ] && break; sleep 0.1; done
	[ -S "$conf/speechd.sock" ] || { echo "FAIL: speech-dispatcher did not start"; exit 1; }
	testnet_on_exit "kill $(cat "$conf/pid") 2>/dev/null"
}

# Accessibility on for the session, as a desktop whose screen reader is
# turned on has it from the start, and the registry daemon, which hands a
# reader its events and keys, running: it starts on the first call to it.
accessibility_on() {
	local bus
	for property in IsEnabled ScreenReaderEnabled; do
		gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
			--method org.freedesktop.DBus.Properties.Set org.a11y.Status "$property" '<true>' >/dev/null
	done
	bus=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress |
		sed "s/^('\(.*\)',)\$/\1/")
	for _ in $(seq 50); do
		gdbus call --address "$bus" --dest org.a11y.atspi.Registry --object-path /org/a11y/atspi/registry \
			--method org.a11y.atspi.Registry.GetRegisteredEvents >/dev/null 2>&1 && return 0
		sleep 0.1
	done
	echo "FAIL: the AT-SPI registry did not start"
	exit 1
}

# orca_up: Orca with its default settings, its record of what it does in
# $SHOTS/orca.debug; ready once it has said its welcome.
orca_up() {
	orca_need
	: "${SPEECH:=$SHOTS/speech.txt}"
	: >"$SPEECH"
	speech_up
	accessibility_on
	orca_start orca
	wait_event "$SPEECH" 30 "Screen reader on" >/dev/null || { echo "FAIL: Orca said nothing"; exit 1; }
}

# orca_start NAME: (another) Orca, its record in $SHOTS/NAME.debug; its pid
# is ORCA_PID. Speech alone, as for a user without a braille display: the
# wait for a braille driver can hold Orca's start for good. A session of its
# own: Orca's end signals its whole process group. Orca runs once per user;
# another one, a user's own or another test's, is left alone.
orca_start() {
	local other
	other=$(pgrep -u "$(id -u)" -x orca | tr '\n' ' ') || true
	[ -z "$other" ] || { echo "FAIL: another Orca of this user runs (pid $other)"; exit 1; }
	setsid orca --user-prefs "$XDG_RUNTIME_DIR/orca" --disable braille \
		--debug-file="$SHOTS/$1.debug" >"$SHOTS/$1.log" 2>&1 &
	ORCA_PID=$!
	testnet_on_exit "kill $ORCA_PID 2>/dev/null"
}
