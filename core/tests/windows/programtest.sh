#!/bin/sh
# Starts the program with the tab fixture, which opens tabs at start, and quits it:
# the pages go while the fixture's code is there, the program exits cleanly.
# Usage: programtest.sh <velnor-qt5> <fixture directory>
set -u
prog=$1
fixtures=$2
. "$(dirname "$0")/../../../tests/support/programrun.sh"

install_app "$prog" "$fixtures" tabs
log=$HOME/run.log
run_and_quit "$log" VELNOR_FIXTURE_OPEN_TABS=3
grep -q "ERROR: AddressSanitizer\|runtime error" "$log" && { cat "$log"; fail "sanitizer report"; }
echo "ok"
