#!/bin/sh
# Takes screenshots of the program with the tab fixture's docks under Xvfb, by hand: at start
# (the sticky tab current), with "Plain 1" current, and after its right dock bar's first button.
# Usage: xvfb-run -a -s '-screen 0 1280x800x24' sh dockscreenshot.sh <velnor-qt5> <fixture directory> <out.png>
set -u
out=$3
. "$(dirname "$0")/screenshothome.sh"
make_home "$1" "$2" tabs
VELNOR_FIXTURE_OPEN_TABS=2 VELNOR_FIXTURE_DOCKS=1 "$home/app/velnor-qt5" --nolog >"$home/run.log" 2>&1 &
pid=$!
sleep 7
xwd -root -silent | convert xwd:- "$out"
xdotool mousemove 175 28 click 1
sleep 1
xwd -root -silent | convert xwd:- "${out%.png}-plain1.png"
xdotool mousemove 1096 26 click 1
sleep 1
xwd -root -silent | convert xwd:- "${out%.png}-plain1b.png"
kill -TERM $pid; wait $pid; echo "exit $?"
grep "ERROR: AddressSanitizer\|runtime error" "$home/run.log"
rm -rf "$home"
