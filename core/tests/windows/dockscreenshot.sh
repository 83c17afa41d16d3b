#!/bin/sh
# Takes screenshots of the program with the tab fixture's docks under Xvfb, by hand: at start
# (the sticky tab current), with "Plain 1" current, and after its right dock bar's first button.
# Usage: xvfb-run -a -s '-screen 0 1280x800x24' sh dockscreenshot.sh <velnor-qt5> <fixture directory> <out.png>
set -u
prog=$1; fixtures=$2; out=$3
home=$(mktemp -d)
# The X libraries leak under Xvfb; the suite checks leaks offscreen.
export ASAN_OPTIONS=detect_leaks=0
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
mkdir -p "$home/app/plugins/bin" "$home/run"; chmod 700 "$home/run"
cp "$prog" "$home/app/velnor-qt5"
cp "$fixtures/libvelnor_tabs.so" "$home/app/plugins/bin/"
cp -r "$(dirname "$prog")/icons" "$home/app/" 2>/dev/null
cp -r "$(dirname "$prog")/settings" "$home/app/" 2>/dev/null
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
