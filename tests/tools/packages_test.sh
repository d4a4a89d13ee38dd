#!/usr/bin/env bash
# The package set-up of `make demo` and `make test`, run against package lists
# with something missing, so that what a fresh machine lacks is reported and
# never installed by surprise.
set -uo pipefail
script="$(dirname "$0")/../../tools/packages.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect NAME STATUS PATTERN-ON-STDERR -- COMMAND...
expect() {
  local name=$1 status=$2 pattern=$3; shift 4
  local err rc
  err=$("$@" 2>&1 >/dev/null); rc=$?
  [ "$rc" -eq "$status" ] || fail "$name: exit $rc, wanted $status ($err)"
  if [ -n "$pattern" ]; then
    grep -q -E -- "$pattern" <<<"$err" || fail "$name: stderr '$err' lacks /$pattern/"
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "$name: more than one line: $err"
  else
    [ -z "$err" ] || fail "$name: unexpected output: $err"
  fi
}

expect "all present" 0 "" -- "$script" --check test bash coreutils
expect "one missing" 1 "Missing for the tests: kv-no-such-package; .*apt-get install -y --no-install-recommends kv-no-such-package$" \
  -- "$script" --check test bash kv-no-such-package
expect "two missing, build set" 1 "Missing to build the programs: kv-a kv-b;" -- "$script" --check build kv-a bash kv-b
expect "the package set" 1 "Missing to build the Debian package: kv-a;" -- "$script" --check package kv-a
expect "usage" 2 "usage:" -- "$script" --check nonsense

# A user who may not install: the install mode stops with the command instead.
# That user runs a copy of the script, as the checkout may sit where only its
# owner can enter (root's home directory is 0700).
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
  shared=$(mktemp -d)
  trap 'rm -rf "$shared"' EXIT
  chmod 755 "$shared"
  install -m 755 "$script" "$shared/packages.sh"
  expect "unprivileged install" 1 "Missing for the tests: kv-no-such-package; install them with: sudo apt-get" \
    -- setpriv --reuid=65534 --regid=65534 --clear-groups "$shared/packages.sh" test kv-no-such-package
else
  echo "unprivileged install: not run (needs root and setpriv to become another user)"
fi

[ "$failures" -eq 0 ] && echo "all package set-up checks passed"
exit $((failures > 0))
