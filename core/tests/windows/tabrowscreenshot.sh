#!/bin/sh
# Takes screenshots of the tab row by hand under Xvfb with a window manager: the program with two
# fixture tabs and the tab-menu fixture, the menus of a tab, the pseudo-tab and the empty bar area,
# and the dashboard: its grid, the core's settings, and the grid after Back.
# Usage: xvfb-run -a -s '-screen 0 1280x800x24' sh tabrowscreenshot.sh <velnor-qt5> <fixture directory> <out prefix>
set -u
out=$3
. "$(dirname "$0")/screenshothome.sh"
make_home "$1" "$2" tabs tabextras
openbox >/dev/null 2>&1 &
wm=$!
VELNOR_FIXTURE_OPEN_TABS=2 "$home/app/velnor-qt5" --nolog >"$home/run.log" 2>&1 &
pid=$!
sleep 8
win=$(xdotool search --onlyvisible --pid $pid | head -1)
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool windowsize "$win" 1000 600; xdotool windowmove "$win" 0 0
sleep 1
xwd -root -silent | convert xwd:- "$out-tabs.png"
# Pop-ups come out black in the root window: each menu window is taken alone.
popup () {
  xdotool mousemove $1 $2 click 3
  sleep 1
  for id in $(xdotool search --onlyvisible --pid $pid); do
    [ "$id" = "$win" ] && continue
    xwd -id "$id" -silent | convert xwd:- "$out-$3.png"
  done
  xdotool key Escape
  sleep 1
}
popup 95 38 menu-tab
popup 390 38 menu-pseudotab
popup 800 38 menu-empty
# The dashboard through the settings key, the core's settings, then Back.
xdotool key ctrl+p
sleep 2
xwd -root -silent | convert xwd:- "$out-dashboard.png"
xdotool mousemove 72 180 click 1
sleep 2
xwd -root -silent | convert xwd:- "$out-dashboard-core.png"
xdotool mousemove 18 77 click 1
sleep 1
xwd -root -silent | convert xwd:- "$out-dashboard-back.png"
kill -TERM $pid; wait $pid; echo "exit $?"
kill $wm 2>/dev/null
grep "ERROR: AddressSanitizer\|runtime error" "$home/run.log"
rm -rf "$home"
