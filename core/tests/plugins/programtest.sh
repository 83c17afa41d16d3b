#!/bin/sh
# Starts the program with fixture plug-ins in its plug-in directory: the listing option,
# forced loading, and a whole start and quit.
set -u
. "$(dirname "$0")/../../../tests/support/programrun.sh"

install_app provider middle consumer host suba subb coresub initthrows initthrowswarns secondthrows api19 orphan
mkdir -p "$app/plugins/bin/subdir"
# Matching and sorting ignore case.
cp "$app/plugins/bin/libvelnor_api19.so" "$app/plugins/bin/LIBVELNOR_A.so"
touch "$app/plugins/bin/notes.txt"
dir=$(cd "$app/plugins/bin" && pwd -P)

# Listing: every library found, by name ignoring case, nothing loaded, exit code 0.
out=$("$app/velnor-qt5" --nolog --list-plugins 2>/dev/null) || fail "list-plugins exited with $?"
out=$(printf '%s\n' "$out" | grep '^Found plugin: ')
expected="Found plugin: $dir/LIBVELNOR_A.so
"
for name in api19 consumer coresub host initthrows initthrowswarns middle orphan provider secondthrows suba subb; do
	expected="${expected}Found plugin: $dir/libvelnor_$name.so
"
done
[ "$out
" = "$expected" ] || fail "unexpected listing:
$out"

# Forced loading shows no rows, so nothing is listed.
out=$("$app/velnor-qt5" --nolog --list-plugins --plugin "$dir/libvelnor_provider.so" 2>/dev/null) ||
	fail "forced list-plugins exited with $?"
out=$(printf '%s\n' "$out" | grep '^Found plugin: ')
[ -z "$out" ] || fail "forced mode listed: $out"

# A whole start: plug-ins initialised, the program quits cleanly on SIGTERM.
log=$HOME/run.log
run_and_quit "$log"

# A second stage that throws does not stop the start-up.
grep -q "the main window is shown" "$log" || { cat "$log"; fail "the main window was not shown"; }

line () { grep -n "Releasing \"$1\"" "$log" | head -n 1 | cut -d: -f1; }
consumer=$(line Consumer)
middle=$(line Middle)
provider=$(line Provider)
suba=$(line SubA)
host=$(line Host)
core=$(line Velnor)
[ -n "$consumer" ] && [ -n "$middle" ] && [ -n "$provider" ] && [ -n "$host" ] && [ -n "$core" ] ||
	{ cat "$log"; fail "a plug-in was not released"; }
[ "$consumer" -lt "$middle" ] && [ "$middle" -lt "$provider" ] && [ "$suba" -lt "$host" ] &&
	[ "$provider" -lt "$core" ] && [ "$host" -lt "$core" ] || { cat "$log"; fail "wrong release order"; }
# A plug-in whose first stage failed is released and destroyed with the others, while the
# program's data is there (its destructor warns); the program quits with 0 under ASan.
failed=$(line InitThrowsWarns)
destroyed=$(grep -n 'destroying "org.Velnor.Fixture.InitThrowsWarns"' "$log" | head -n 1 | cut -d: -f1)
done=$(grep -n 'Velnor::PluginManager::Release() done!' "$log" | head -n 1 | cut -d: -f1)
[ -n "$failed" ] && [ -n "$destroyed" ] && [ -n "$done" ] && [ -n "$(line InitThrows)" ] ||
	{ cat "$log"; fail "a plug-in whose first stage failed was not released and destroyed"; }
[ "$failed" -lt "$destroyed" ] && [ "$destroyed" -lt "$done" ] || { cat "$log"; fail "the failed plug-in went too late"; }
grep -q "Releasing \"Orphan\"" "$log" && fail "a plug-in without host was released"
echo "PASS"
