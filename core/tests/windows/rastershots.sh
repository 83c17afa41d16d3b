#!/bin/sh
# Screenshots of the program as it draws with the raster engine, by hand, under Xvfb with a
# window manager: the main window, the settings dashboard (Ctrl+P) and the to-do tab.
# Usage: xvfb-run -a -s '-screen 0 1280x800x24' sh rastershots.sh <velnor-qt5> <out prefix>
# Writes <prefix>-main.png, <prefix>-dashboard.png and <prefix>-todo.png.
set -u
prog=$1; out=$2
home=$(mktemp -d)
export ASAN_OPTIONS=detect_leaks=0
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
mkdir -p "$home/app/plugins/bin" "$home/run"; chmod 700 "$home/run"
cp "$prog" "$home/app/velnor-qt5"
cp "$(dirname "$prog")"/plugins/bin/*.so "$home/app/plugins/bin/"
for d in icons settings translations share; do cp -r "$(dirname "$prog")/$d" "$home/app/" 2>/dev/null; done
# Ctrl+T opens the to-do list.
mkdir -p "$XDG_CONFIG_HOME/Morvane"
printf '[General]\nDefaultNewTab=org.Velnor.Dravik|org.Velnor.Dravik_todo\n' > "$XDG_CONFIG_HOME/Morvane/Velnor.conf"
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$home/app/velnor-qt5" --nolog >"$home/run.log" 2>&1 &
pid=$!
# The main window is the visible window that is not the splash screen.
for _ in $(seq 1 200); do
  [ "$(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l)" -ge 1 ] && ! xdotool search --onlyvisible --pid $pid getwindowname %@ 2>/dev/null | grep -q '^$' && break
  sleep 0.1
done
sleep 3
xwd -root -silent | convert xwd:- "$out-main.png"
win=$(xdotool search --onlyvisible --pid $pid | tail -1)
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key --window "$win" ctrl+p
sleep 2
xwd -root -silent | convert xwd:- "$out-dashboard.png"
xdotool key --window "$win" ctrl+t
sleep 2
xwd -root -silent | convert xwd:- "$out-todo.png"
kill -TERM $pid; wait $pid; echo "exit $?"
kill $wm 2>/dev/null
grep "ERROR: AddressSanitizer\|runtime error" "$home/run.log"
rm -rf "$home"
