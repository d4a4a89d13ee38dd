#!/usr/bin/env bash
# The Debian packages each make target needs, found missing and installed where
# this user may (root, or sudo without a password) and apt-get exists.
#   tools/packages.sh [--check] build|package|test [PACKAGE...]
# "build" is what the programs need; "package" adds what `make deb` needs;
# "test" adds everything any test, fuzz target or benchmark needs. Extra
# PACKAGE names replace the set (for the script's own test). --check only
# reports: exit 1 and the command when something is missing. Everything this
# prints is one line.
set -euo pipefail

# kvstation keeps its seat history in SQLite.
build_packages=(cmake g++ make pkg-config libncurses-dev libsqlite3-dev)
# dpkg-shlibdeps finds the Debian package's dependencies.
package_packages=("${build_packages[@]}" dpkg-dev)
# GoogleTest and libvterm for the test programs, clang for the fuzz targets,
# strace for the benchmarks, xmllint, rsvg-convert and libpng to check, draw
# and read the seat history's chart, GlusterFS and FUSE for the tests across
# machines, and for the Debian package's test lintian to check it and man-db
# to find its manual pages once installed.
test_packages=("${package_packages[@]}" libgtest-dev libgmock-dev libvterm-dev clang strace
               librsvg2-bin libxml2-utils libpng-dev
               glusterfs-server glusterfs-client fuse3 attr
               lintian man-db)

check_only=false
if [ "${1:-}" = --check ]; then check_only=true; shift; fi
purpose=${1:-}
shift || true
case "$purpose" in
  build) wanted=("${build_packages[@]}"); why="to build the programs" ;;
  package) wanted=("${package_packages[@]}"); why="to build the Debian package" ;;
  test) wanted=("${test_packages[@]}"); why="for the tests" ;;
  *) echo "usage: tools/packages.sh [--check] build|package|test [PACKAGE...]" >&2; exit 2 ;;
esac
[ $# -gt 0 ] && wanted=("$@")

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
  for p in "${wanted[@]}"; do installed "$p" || missing+=("$p"); done
else
  echo "Not a Debian system: make sure these are installed ${why}: ${wanted[*]}" >&2
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

command_line="apt-get install -y --no-install-recommends ${missing[*]}"
as=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then as=(sudo -n); else as=(none); fi
fi
if $check_only || [ "${as[0]:-}" = none ] || ! command -v apt-get >/dev/null 2>&1; then
  echo "Missing ${why}: ${missing[*]}; install them with: sudo apt-get update && sudo ${command_line}" >&2
  exit 1
fi

echo "Installing ${why} with apt-get${as:+ through sudo}: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine's automatic updates may hold the package locks for a while:
# wait for them rather than fail at once.
wait_for_locks=(-o DPkg::Lock::Timeout=600)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { "${as[@]}" apt-get "${wait_for_locks[@]}" update &&
       "${as[@]}" apt-get "${wait_for_locks[@]}" install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "Installing failed; run: sudo apt-get update && sudo ${command_line}" >&2
  exit 1
fi
