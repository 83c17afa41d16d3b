# Shell helpers for tests that run a copy of the built program with fixture plug-ins.
# Sourced by the tests' scripts; everything lives under $HOME, which the test runner isolates.

fail () { echo "FAIL: $*"; exit 1; }

# install_app <velnor-qt5> <fixture directory> <fixture name>...: a copy of the program in
# $HOME/app with the named fixtures in its plug-in directory; sets $app.
install_app () {
	app=$HOME/app
	mkdir -p "$app/plugins/bin"
	cp "$1" "$app/velnor-qt5"
	src=$2
	shift 2
	for name in "$@"; do
		cp "$src/libvelnor_$name.so" "$app/plugins/bin/"
	done
}

# run_and_quit <log> [VAR=value]...: starts the copy with the given environment, quits it with
# SIGTERM after six seconds and fails unless it exits with 0.
run_and_quit () {
	log=$1
	shift
	env "$@" "$app/velnor-qt5" --nolog >"$log" 2>&1 &
	pid=$!
	sleep 6
	kill -TERM $pid
	wait $pid
	status=$?
	[ $status -eq 0 ] || { cat "$log"; fail "the program exited with $status"; }
}
