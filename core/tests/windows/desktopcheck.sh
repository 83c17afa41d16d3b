#!/bin/sh
# Runs the program with "--desktop" on a two-screen Xinerama desktop under Xvfb and shows
# what it found; Qt reports such a desktop as virtual.
# Usage: xvfb-run -a -s '-screen 0 800x600x24 -screen 1 800x600x24 +xinerama -extension RANDR' \
#          sh desktopcheck.sh <velnor-qt5> <fixture directory>
set -u
prog=$1
fixtures=$2
home=$(mktemp -d)
# The X libraries leak under Xvfb; the suite checks leaks offscreen.
export ASAN_OPTIONS=detect_leaks=0
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
mkdir -p "$home/app/plugins/bin"
cp "$prog" "$home/app/velnor-qt5"
cp "$fixtures/libvelnor_tabs.so" "$home/app/plugins/bin/"
VELNOR_FIXTURE_OPEN_TABS=2 "$home/app/velnor-qt5" --nolog --desktop >"$home/run.log" 2>&1 &
pid=$!
sleep 8
kill -TERM $pid
wait $pid
echo "exit $?"
grep "running with\|non-virtual" "$home/run.log"
tail -5 "$home/run.log"; rm -rf "$home"
