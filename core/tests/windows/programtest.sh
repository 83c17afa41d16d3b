#!/bin/sh
# Starts the program with the tab fixture, which opens tabs with docks at start, and quits it:
# the pages and docks go while the fixture's code is there, the program exits cleanly.
set -u
. "$(dirname "$0")/../../../tests/support/programrun.sh"

install_app tabs
log=$HOME/run.log
run_and_quit "$log" VELNOR_FIXTURE_OPEN_TABS=3 VELNOR_FIXTURE_DOCKS=1
grep -q "ERROR: AddressSanitizer\|runtime error" "$log" && { cat "$log"; fail "sanitizer report"; }
echo "ok"
