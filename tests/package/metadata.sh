#!/usr/bin/env bash
# What software centres and docks read from the Debian package: an AppStream
# metainfo file for each program that appstreamcli finds no fault in, offline,
# naming a desktop entry of the package that desktop-file-validate accepts;
# and each program's icon at every hicolor size, drawn at that size: its own
# palette colours only, each pixel opaque or transparent, none blended by a scaler.
set -euo pipefail
. "$(dirname "$0")/../lib/skip.sh"
for tool in dpkg-deb appstreamcli desktop-file-validate identify; do
	command -v "$tool" >/dev/null || skip "$tool is not installed"
done
deb=$(find "$PACKAGES" -name 'quorlan-utilities_*.deb' 2>/dev/null)
[ -n "$deb" ] || skip "no Debian package in $PACKAGES: run bash package"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
fail=0

for program in kelvory zendrel; do
	metainfo=$share/metainfo/example.quorlan_utilities.$program.metainfo.xml
	desktop=$share/applications/$program.desktop
	[ -f "$metainfo" ] || { echo "FAIL: no metainfo for $program"; fail=1; continue; }
	# Infos only: warnings and errors fail.
	report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) && ! grep -qE '^ *[EW]:' <<<"$report" ||
		{ echo "FAIL: appstreamcli on $program's metainfo:"; echo "$report"; fail=1; }
	for element in id name summary description launchable category binary content_rating release \
		project_license metadata_license; do
		grep -q "<${element}[ >]" "$metainfo" || { echo "FAIL: $program's metainfo has no $element"; fail=1; }
	done
	launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
	[ "$launchable" = "$program.desktop" ] || { echo "FAIL: $program's metainfo launches '$launchable'"; fail=1; }
	binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
	[ -x "$root/usr/bin/$binary" ] || { echo "FAIL: $program's metainfo provides '$binary', not in /usr/bin"; fail=1; }
	grep -q '<release version="[0-9.]*" date="[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]"/>' "$metainfo" ||
		{ echo "FAIL: $program's metainfo holds no dated release"; fail=1; }
	desktop-file-validate "$desktop" || { echo "FAIL: desktop-file-validate on $desktop"; fail=1; }
	icon=$(sed -n 's/^Icon=//p' "$desktop")
	[ "$icon" = "$program" ] || { echo "FAIL: $program's desktop entry names the icon '$icon'"; fail=1; }
	for size in 16 22 24 32 48 64 128 256; do
		png=$share/icons/hicolor/${size}x$size/apps/$icon.png
		[ -f "$png" ] || { echo "FAIL: no ${size}x$size icon for $program"; fail=1; continue; }
		read -r width height colours <<<"$(identify -format '%w %h %k' "$png")"
		alphas=$(convert "$png" -alpha extract -format '%k' info:)
		[ "$width x $height" = "$size x $size" ] || { echo "FAIL: $png is $width x $height"; fail=1; }
		[ "$colours" -le 17 ] && [ "$alphas" -le 2 ] ||
			{ echo "FAIL: $png is blurred: $colours colours, $alphas levels of opacity"; fail=1; }
	done
done
[ "$fail" = 0 ] && echo "PASS"
exit "$fail"
