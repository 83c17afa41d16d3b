#!/bin/sh
# exportstest.sh <entry points> <module>...: each module exports the plug-in entry points
# (a comma-separated list) and nothing else, since the program loads plug-ins with their
# symbols global and whatever a module exports is shared with the modules loaded after it.
set -u
entries=$1
shift
failed=0
for module in "$@"; do
	# Left aside: what the linker defines in every shared object, and type information of
	# function types ("_ZTIF...", "_ZTSF..."), which the sanitizer's call checks emit weak
	# and alike in every module, whatever the visibility.
	# Local symbols (a lower-case type other than the weak and unique ones) that the linker
	# keeps in the dynamic table export nothing.
	extra=$(nm -D --defined-only --format=posix "$module" | grep -v ' [a-tx-z] ' | cut -d' ' -f1 |
		grep -v -x -e _init -e _fini -e _edata -e _end -e __bss_start -e '_ZTIF.*' -e '_ZTSF.*' |
		grep -v -x -F "$(echo "$entries" | tr ',' '\n')")
	if [ -n "$extra" ]; then
		echo "FAIL: $module exports more than its entry points:"
		echo "$extra" | head -20
		failed=1
	fi
done
[ $failed -eq 0 ] && echo "PASS: $# modules export their entry points only"
exit $failed
