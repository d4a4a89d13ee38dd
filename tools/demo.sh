#!/usr/bin/env bash
# Prepares a demo installation under BUILD/demo and runs kvusers on it:
#   tools/demo.sh BUILD     (a tree with the two programs built)
#   BUILD/demo/prog       the program and its link file "kvlink.dir" naming F:\KVDATA
#   BUILD/demo/net        drive F: (the network drive) holding KVDATA\KVUSERS.DAT
#   BUILD/demo/disk1      drive A: (Disk 1 of a three-seat network pack)
# While kvusers runs, three simulated workstations (IDs SIM and a process id)
# start and end the report writer, each in one seat at a time as a real
# workstation is, so the Status display changes by itself.
set -euo pipefail
build=${1:-build}
demo="$build/demo"
kvstation="$build/kvstation"

rm -rf -- "$demo"
mkdir -p -- "$demo/prog" "$demo/net/KVDATA" "$demo/disk1"
cp -- "$build/kvusers" "$demo/prog/kvusers"
printf 'f:\\kvdata\r\n' > "$demo/prog/kvlink.dir"

data="$demo/net/KVDATA/KVUSERS.DAT"
"$kvstation" init "$data"
"$kvstation" add "$data" 1001 1002 1003 1004 1005 1006
"$kvstation" claim "$data" ALICE 1002 >/dev/null
"$kvstation" claim "$data" BOB 1005 >/dev/null
"$kvstation" disk "$demo/disk1" 2000 3

"$kvstation" simulate "$data" 3 86400 >/dev/null 2>&1 &
simulator=$!
trap 'kill "$simulator" 2>/dev/null; wait "$simulator" 2>/dev/null || true' EXIT

KV_DRIVE_F="$demo/net" KV_DRIVE_A="$demo/disk1" "$demo/prog/kvusers"
