#!/usr/bin/env bash
# The native programs install with their desktop entries, AppStream metadata,
# icons and manual pages, kelvory as a launcher and two copies (for everyone,
# and for port 67), the same files with cmake --install under a prefix and in
# the Debian package under /usr; the zips hold the .exe files of their
# architecture, which import system DLLs only, and the guide.
set -euo pipefail
. "$(dirname "$0")/../lib/skip.sh"
for tool in dpkg-deb unzip objdump; do
	command -v "$tool" >/dev/null || skip "$tool is not installed"
done
deb=$(find "$PACKAGES" -name 'quorlan-utilities_*.deb' 2>/dev/null)
[ -n "$deb" ] || skip "no Debian package in $PACKAGES: run bash package"
fail=0

expected=$(sort <<FILES
bin/kelvory
bin/zendrel
libexec/quorlan-utilities/kelvory
libexec/quorlan-utilities/port67/kelvory
share/applications/kelvory.desktop
share/applications/zendrel.desktop
share/doc/quorlan-utilities/changelog.gz
share/doc/quorlan-utilities/copyright
$(for size in 16 22 24 32 48 64 128 256; do
	echo "share/icons/hicolor/${size}x$size/apps/kelvory.png"
	echo "share/icons/hicolor/${size}x$size/apps/zendrel.png"
done)
share/man/man1/kelvory.1.gz
share/man/man1/zendrel.1.gz
share/metainfo/example.quorlan_utilities.kelvory.metainfo.xml
share/metainfo/example.quorlan_utilities.zendrel.metainfo.xml
FILES
)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$NATIVE_BUILD" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
packaged=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print $6 }' | sed -n 's|^\./usr/||p' | sort)
for list in installed packaged; do
	[ "${!list}" = "$expected" ] || { echo "FAIL: $list files differ:"; diff <(echo "$expected") <(echo "${!list}") || true; fail=1; }
done
# zip, object format, then the DLLs that every program may import.
system_dlls='^(kernel32|user32|gdi32|wsock32|msvcrt)\.dll$'
while read -r arch format; do
	zip=$(find "$PACKAGES" -name "quorlan-utilities-*-$arch.zip")
	[ -n "$zip" ] || { echo "FAIL: no zip for $arch in $PACKAGES"; fail=1; continue; }
	names=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort | tr '\n' ' ')
	[ "$names" = "Kelvory.exe README.txt zendrel.exe " ] || { echo "FAIL: $zip holds $names"; fail=1; }
	unpacked=$(mktemp -d)
	unzip -q "$zip" -d "$unpacked"
	for exe in "$unpacked"/*/*.exe; do
		dump=$(objdump -p "$exe")
		grep -q "file format $format\$" <<<"$dump" || { echo "FAIL: $exe is not $format"; fail=1; }
		dlls=$(awk '/DLL Name:/ { print tolower($3) }' <<<"$dump")
		grep -qx wsock32.dll <<<"$dlls" || { echo "FAIL: $exe does not import wsock32.dll"; fail=1; }
		if grep -vE "$system_dlls" <<<"$dlls"; then echo "FAIL: $exe imports the DLLs above"; fail=1; fi
	done
	grep -q $'\r$' "$unpacked"/*/README.txt || { echo "FAIL: README.txt of $arch has no CR LF line ends"; fail=1; }
	rm -rf "$unpacked"
done <<'ZIPS'
win32 pei-i386
win64 pei-x86-64
ZIPS
[ "$fail" = 0 ] && echo "PASS"
exit "$fail"
