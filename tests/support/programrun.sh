# Shell helpers for tests that run a copy of the built program with fixture plug-ins.
# Sourced by the tests' scripts; everything lives under $HOME, which the test runner isolates.
# The test is declared with PROGRAM and the MODULES it installs (cmake/VelnorTesting.cmake).

fail () { echo "FAIL: $*"; exit 1; }

# install_app <fixture name>...: a copy of the program in $HOME/app with the named fixtures
# in its plug-in directory; sets $app.
install_app () {
	app=$HOME/app
	modules=
	for name in "$@"; do
		modules="$modules velnor_fixture_$name"
	done
	# shellcheck disable=SC2086
	"$VELNOR_SANDBOX_INSTALL" "$app" $modules || fail "cannot install the program"
}

# run_and_quit <log> [VAR=value]...: starts the copy with the given environment, quits it with
# SIGTERM once its main window is shown and fails unless it exits with 0.
run_and_quit () {
	log=$1
	shift
	env "$@" "$app/velnor-qt5" --nolog >"$log" 2>&1 &
	pid=$!
	waited=0
	until grep -q "the main window is shown" "$log"; do
		kill -0 $pid 2>/dev/null || break
		[ $waited -lt 1200 ] || break
		sleep 0.1
		waited=$((waited + 1))
	done
	kill -TERM $pid
	wait $pid
	status=$?
	[ $status -eq 0 ] || { cat "$log"; fail "the program exited with $status"; }
}
