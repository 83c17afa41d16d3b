#!/bin/sh
# Takes screenshots of the tab row by hand under Xvfb with a window manager: the program with two
# fixture tabs and the tab-menu fixture, a tab's context menu, the dashboard after Back, and the
# dashboard again after its second window was closed.
# Usage: xvfb-run -a -s '-screen 0 1280x800x24' sh tabrowscreenshot.sh <velnor-qt5> <fixture directory> <out prefix>
set -u
prog=$1; fixtures=$2; out=$3
home=$(mktemp -d)
# The X libraries leak under Xvfb; the suite checks leaks offscreen.
export ASAN_OPTIONS=detect_leaks=0
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
mkdir -p "$home/app/plugins/bin" "$home/run"; chmod 700 "$home/run"
cp "$prog" "$home/app/velnor-qt5"
cp "$fixtures/libvelnor_tabs.so" "$fixtures/libvelnor_tabextras.so" "$home/app/plugins/bin/"
cp -r "$(dirname "$prog")/icons" "$home/app/" 2>/dev/null
cp -r "$(dirname "$prog")/settings" "$home/app/" 2>/dev/null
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
