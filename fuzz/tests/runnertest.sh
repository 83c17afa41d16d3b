#!/bin/sh
# runnertest.sh <run-fuzz.sh> <build-dir>: a short session of the OTR target, which needs its own
# sanitizer options, runs its whole corpus and ends without a finding. The session is removed.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# As from a user's shell: no sanitizer options of the test's own.
env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS bash "$1" vossicincoming 1 "$2" >"$log" 2>&1
status=$?
session=$(sed -n 's/^session: //p' "$log")
[ -n "$session" ] && rm -rf "$session"
if [ $status -ne 0 ] || ! grep -q "INITED" "$log" || ! grep -q "^Done [0-9]* runs" "$log"; then
	echo "FAIL: the session ended with status $status:"
	cat "$log"
	exit 1
fi
echo "PASS: $(grep "^Done" "$log")"
