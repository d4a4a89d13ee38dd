#!/usr/bin/env bash
# The Debian package as an administrator who installs with apt meets it:
# lintian finds no error in it, dpkg installs it, the installed programs run
# and their manual pages are found, the group for the workstations' users is
# there, and the package is removed again (purged), also when a check fails,
# with the group when the package made it.
#   tests/package/deb_test.sh BUILD_DIR     (the tree `make deb` packaged)
set -uo pipefail
build=$1
deb=$(ls "$build"/kvusers_*.deb 2>/dev/null | head -1)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "Debian package test: not run ($*)"; exit 0; }

[ -n "$deb" ] || { echo "FAIL: no package in $build (make deb makes it)"; exit 1; }
version=$(dpkg-deb -f "$deb" Version)
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in dpkg lintian man; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (tools/packages.sh test)"
done
# installed, config-files, ... or nothing at all
state() { dpkg-query -W -f='${db:Status-Status}' kvusers 2>/dev/null; }
if [ -n "$(state)" ] && [ "$(state)" != not-installed ]; then
  skip "kvusers is installed on this machine already, and stays as it is"
fi

# Every step has a deadline of its own, far inside the suite's.
run() { timeout 120 "$@"; }

lint=$(run lintian --fail-on error "$deb" 2>&1) || fail "lintian: $lint"

group_was_there=false
getent group kvusers >/dev/null && group_was_there=true
remove() {
  run dpkg --purge kvusers >/dev/null 2>&1 || echo "FAIL: dpkg --purge kvusers failed"
  $group_was_there || ! getent group kvusers >/dev/null || groupdel kvusers
}
trap remove EXIT
trap "exit 1" TERM INT HUP

if out=$(run dpkg -i "$deb" 2>&1); then
  for program in kvusers kvstation; do
    [ "$(/usr/bin/$program --version 2>&1)" = "$program $version" ] ||
      fail "$program --version: $(/usr/bin/$program --version 2>&1)"
  done
  for page in kvusers kvstation; do
    [ "$(man -w "$page" 2>&1)" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page: $(man -w "$page" 2>&1)"
  done
  getent group kvusers >/dev/null || fail "the package made no group kvusers"
  [ "$(tr -d '\r\n' </usr/bin/kvlink.dir)" = 'F:\KVDATA' ] || fail "/usr/bin/kvlink.dir: $(cat /usr/bin/kvlink.dir 2>&1)"
else
  fail "dpkg -i $deb: $out"
fi

remove
trap - EXIT
[ -z "$(state)" ] || [ "$(state)" = not-installed ] || fail "kvusers is still known to dpkg: $(state)"
[ -e /usr/bin/kvusers ] && fail "/usr/bin/kvusers is still there"
[ -e /etc/kvusers ] && fail "/etc/kvusers is still there after the purge"

[ "$failures" -eq 0 ] && echo "Debian package: lintian clean, installed, ran, removed"
exit $((failures > 0))
