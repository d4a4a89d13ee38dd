#!/bin/sh
# A GlusterFS volume of our own on loopback, mounted twice through FUSE, each
# mount standing for one machine. Used by the GlusterFS tests and the bench.
#   volume.sh up NAME DIR     brick in DIR/brick, mounts DIR/m1 and DIR/m2
#   volume.sh down NAME DIR   unmounts, stops and deletes the volume, removes DIR
#   volume.sh set NAME DIR OPTION VALUE, volume.sh reset NAME DIR OPTION
#                             changes an option of the running volume
#   volume.sh sweep           removes what runs that ended left (ctest runs it
#                             after the tests, also when it killed them)
# NAME must start with "kvtest-" and end with "-PID" of the process that owns
# it: up first removes every kvtest- volume whose owner is gone (a run that
# crashed or was killed). glusterd is started where it is not running and
# stopped again by the down that leaves no kvtest- volume behind.
# Exit 77 with one line on standard error where GlusterFS or FUSE cannot be had.
set -u
Lock=/run/lock/kvusers-gluster.lock
Started=/run/kvusers-glusterd.pid  # glusterd's pid, when we started it
Brick=127.0.0.2                    # GlusterFS refuses 127.0.0.1 as a brick's host

cli() { timeout 30 gluster --mode=script "$@" 9>&-; }
say() { echo "volume.sh: $*" >&2; }

unavailable() {
  for tool in glusterd gluster mount.glusterfs timeout flock; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; return; }
  done
  [ -c /dev/fuse ] || modprobe fuse 2>/dev/null
  [ -c /dev/fuse ] || { echo "FUSE is not available (no /dev/fuse)"; return; }
  [ "$(id -u)" = 0 ] || echo "GlusterFS volumes need root"
}

ensure_glusterd() {
  cli volume list >/dev/null 2>&1 && return 0
  timeout 30 glusterd -p "$Started" 9>&- || return 1
  i=0
  until cli volume list >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -lt 40 ] || return 1; sleep 0.25
  done
}

unmount_all_of() {  # volume name
  awk -v src="127.0.0.1:/$1" '$1 == src { print $2 }' /proc/mounts | while read -r point; do
    timeout 20 umount "$point" 2>/dev/null || umount -l "$point"
  done
}

remove_volume() {  # name
  unmount_all_of "$1"
  brick=$(cli volume info "$1" 2>/dev/null | sed -n "s/^Brick1: $Brick://p")
  cli volume stop "$1" force >/dev/null 2>&1
  cli volume delete "$1" >/dev/null 2>&1
  if [ -n "$brick" ]; then rm -rf "$(dirname "$brick")"; fi
}

sweep() {
  for volume in $(cli volume list 2>/dev/null | grep '^kvtest-'); do
    owner=${volume##*-}
    kill -0 "$owner" 2>/dev/null || { say "removing $volume left by a run that ended"; remove_volume "$volume"; }
  done
}

up() {  # name dir
  why=$(unavailable); [ -z "$why" ] || { echo "$why" >&2; exit 77; }
  ensure_glusterd || { say "glusterd does not answer"; return 1; }
  sweep
  mkdir -p "$2/brick" "$2/m1" "$2/m2" || return 1
  cli volume create "$1" "$Brick:$2/brick" force >/dev/null || return 1
  # Quick-read serves small files' bytes from the client's memory for a
  # second, O_DIRECT or not: a volume shared by workstations must not have it.
  cli volume set "$1" performance.quick-read off >/dev/null || return 1
  # The metadata cache answers a forced stat with a size up to a second old.
  cli volume set "$1" performance.stat-prefetch off >/dev/null || return 1
  cli volume start "$1" >/dev/null || return 1
  for m in m1 m2; do timeout 30 mount -t glusterfs "127.0.0.1:/$1" "$2/$m" 9>&- || return 1; done
}

stop_glusterd_if_ours() {
  if [ -f "$Started" ] && [ -z "$(cli volume list 2>/dev/null | grep -v '^No volumes')" ]; then
    pid=$(cat "$Started"); rm -f "$Started"
    # Only the glusterd we started: a pid file left by a crash may name another process now.
    [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = glusterd ] && kill "$pid" 2>/dev/null
  fi
}

down() {  # name dir
  remove_volume "$1"
  rm -rf "$2"
  stop_glusterd_if_ours
  return 0
}

command=${1:-}; name=${2:-}; dir=${3:-}
if [ "$command" = sweep ]; then
  mkdir -p "$(dirname "$Lock")"
  exec 9>"$Lock"
  flock -w 120 9 || { say "another run holds $Lock"; exit 1; }
  command -v gluster >/dev/null 2>&1 || exit 0
  sweep
  stop_glusterd_if_ours
  exit 0
fi
case "$name" in kvtest-*-[0-9]*) ;; *) say "usage: volume.sh up|down kvtest-...-PID DIR"; exit 2 ;; esac
[ -n "$dir" ] || { say "usage: volume.sh up|down NAME DIR"; exit 2; }
mkdir -p "$(dirname "$Lock")"
exec 9>"$Lock"
flock -w 120 9 || { say "another run holds $Lock"; exit 1; }
case "$command" in
  up) up "$name" "$dir" || { say "could not set up $name"; down "$name" "$dir"; exit 1; } ;;
  down) down "$name" "$dir" ;;
  set | reset) shift 3; cli volume "$command" "$name" "$@" >/dev/null ;;
  *) say "usage: volume.sh up|down|set|reset NAME DIR [OPTION [VALUE]]"; exit 2 ;;
esac
