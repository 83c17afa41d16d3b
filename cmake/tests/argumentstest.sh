#!/bin/sh
# argumentstest.sh <cmake> <source root>: velnor_add_plugin refuses unknown arguments at
# configure time. Each case: expected outcome, the call's arguments, the expected message.
set -u
cmake=$1
root=$2
here=$(cd "$(dirname "$0")" && pwd)
failed=0

check ()
{
	expected=$1 call=$2 message=$3
	build=$(mktemp -d)
	"$cmake" -S "$here/arguments" -B "$build" -DVELNOR_SOURCE_DIR="$root" -DCALL="$call" \
		>"$build/out.txt" 2>&1
	status=$?
	if [ "$expected" = ok ] && [ $status -ne 0 ]; then
		echo "FAIL: '$call' was refused:"; cat "$build/out.txt"; failed=1
	elif [ "$expected" = refused ] && { [ $status -eq 0 ] || ! grep -q "$message" "$build/out.txt"; }; then
		echo "FAIL: '$call' was not refused with '$message':"; cat "$build/out.txt"; failed=1
	else
		echo "PASS: $expected '$call'"
	fi
	rm -rf "$build"
}

P=plugin.cpp
check ok "SOURCES $P LIBS velnor-interfaces NO_INSTALL" ""
check refused "SOURCE $P" "unknown arguments: SOURCE"
check refused "SOURCES $P LIB velnor-interfaces" "unknown argument LIB (in SOURCES)"
check refused "SOURCES $P NOINSTALL" "unknown argument NOINSTALL (in SOURCES)"
check refused "LIBS velnor-interfaces" "SOURCES is required"
exit $failed
