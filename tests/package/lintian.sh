#!/usr/bin/env bash
# lintian finds no error and no warning in the Debian package.
set -euo pipefail
. "$(dirname "$0")/../lib/skip.sh"
command -v lintian >/dev/null || skip "lintian is not installed"
deb=$(find "$PACKAGES" -name 'quorlan-utilities_*.deb' 2>/dev/null)
[ -n "$deb" ] || skip "no Debian package in $PACKAGES: run bash package"
lintian --fail-on error,warning "$deb"
echo "PASS"
