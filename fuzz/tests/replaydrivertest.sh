#!/bin/sh
# replaydrivertest.sh <initialised> <initfails> <noinit>: the three replay targets of
# CMakeLists.txt on a corpus of two inputs.
set -u
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
printf 'a' >"$corpus/one"
printf 'bc' >"$corpus/two"
failed=0

check ()
{
	expected=$1 program=$2
	output=$("$program" -runs=0 "$corpus" 2>&1)
	status=$?
	if [ "$expected" = passes ] && { [ $status -ne 0 ] || ! echo "$output" | grep -q "replayed 2 inputs"; }; then
		echo "FAIL: $program did not replay the corpus (status $status):"; echo "$output"; failed=1
	elif [ "$expected" = fails ] && [ $status -eq 0 ]; then
		echo "FAIL: $program passed:"; echo "$output"; failed=1
	else
		echo "PASS: $(basename "$program") $expected"
	fi
}

# The target's initialisation runs before its inputs; a target without one replays as it is.
check passes "$1"
check fails "$2"
check passes "$3"
exit $failed
