# Sourced by the screenshot scripts. make_home <velnor-qt5> <fixture directory> <fixture name>...
# makes a private home holding a copy of the program with the named fixture plug-ins in $home/app.
make_home () {
  prog=$1; fixtures=$2; shift 2
  home=$(mktemp -d)
  # The X libraries leak under Xvfb; the suite checks leaks offscreen.
  export ASAN_OPTIONS=detect_leaks=0
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
  mkdir -p "$home/app/plugins/bin" "$home/run"; chmod 700 "$home/run"
  cp "$prog" "$home/app/velnor-qt5"
  for name in "$@"; do
    cp "$fixtures/libvelnor_$name.so" "$home/app/plugins/bin/"
  done
  cp -r "$(dirname "$prog")/icons" "$home/app/" 2>/dev/null
  cp -r "$(dirname "$prog")/settings" "$home/app/" 2>/dev/null
}
