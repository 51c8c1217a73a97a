#!/usr/bin/env bash
# resource_version, the check of a version before it goes into a version
# resource: four numbers of 16 bits each make their resource numbers, and
# anything else stops CMake with a message that names the version.
set -uo pipefail
module=$1
script=$(mktemp --suffix=.cmake)
trap 'rm -f "$script"' EXIT
cat >"$script" <<'CMAKE'
include("${MODULE}")
resource_version("the test's version" "${VERSION}" numbers)
message(STATUS "numbers ${numbers}")
CMAKE
fail=0
# version, then the numbers, or - where CMake must stop.
while read -r version want; do
	[ "$version" = '""' ] && version=
	out=$(cmake -DMODULE="$module" -DVERSION="$version" -P "$script" 2>&1)
	status=$?
	if [ "$want" = - ]; then
		# CMake wraps its messages: one space for each run of blanks and line ends.
		flat=$(tr -s ' \n' '  ' <<<"$out")
		if [ "$status" -eq 0 ] || ! grep -qF "version \"$version\" is not four numbers from 0 to 65535" <<<"$flat"; then
			echo "FAIL: \"$version\" gave status $status and: $out"
			fail=1
		fi
	elif [ "$status" -ne 0 ] || ! grep -qx -- "-- numbers $want" <<<"$out"; then
		echo "FAIL: \"$version\" gave status $status and: $out (want $want)"
		fail=1
	fi
done <<'CASES'
2.1.0.0 2,1,0,0
1.0.0.0 1,0,0,0
65535.65535.65535.65535 65535,65535,65535,65535
0.0.0.0 0,0,0,0
1.0.0 -
1.0.0.0.0 -
1.0.0.65536 -
70000.0.0.0 -
1.0.0.000001 -
99999999999999999999.0.0.0 -
1.0.0.-1 -
1.0.0.x -
1..0.0 -
2.001 -
"" -
CASES
[ "$fail" = 0 ] && echo PASS
exit "$fail"
