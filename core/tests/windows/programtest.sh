#!/bin/sh
# Starts the program with the tab fixture, which opens tabs with docks at start, and quits it:
# the pages and docks go while the fixture's code is there, the program exits cleanly.
# Usage: programtest.sh <velnor-qt5> <fixture directory>
set -u
prog=$1
fixtures=$2
fail () { echo "FAIL: $*"; exit 1; }

app=$HOME/app
mkdir -p "$app/plugins/bin"
cp "$prog" "$app/velnor-qt5"
cp "$fixtures/libvelnor_tabs.so" "$app/plugins/bin/"

log=$HOME/run.log
VELNOR_FIXTURE_OPEN_TABS=3 VELNOR_FIXTURE_DOCKS=1 "$app/velnor-qt5" --nolog >"$log" 2>&1 &
pid=$!
sleep 6
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 0 ] || { cat "$log"; fail "the program exited with $status"; }
grep -q "ERROR: AddressSanitizer\|runtime error" "$log" && { cat "$log"; fail "sanitizer report"; }
echo "ok"
