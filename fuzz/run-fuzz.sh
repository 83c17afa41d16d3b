#!/usr/bin/env bash
# Runs a real libFuzzer session: fuzz/run-fuzz.sh <target> [seconds] [build-dir]
# Needs the test build (clang, sanitizers). New inputs go to a scratch corpus.
set -euo pipefail
target=${1:?usage: run-fuzz.sh <target> [seconds] [build-dir]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=${3:-$here/../build-test}
bin=$build/fuzz/fuzz_$target
[ -x "$bin" ] || { echo "no fuzz target $bin: build the test configuration first" >&2; exit 1; }
work=$(mktemp -d)
mkdir -p "$work/corpus" "$work/home"
cp -r "$here/$target/corpus/." "$work/corpus/" 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
export XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
export LSAN_OPTIONS=suppressions=$here/../cmake/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A crash lands in the committed corpus, so that CTest replays it from then on.
status=0
"$bin" -max_total_time="$seconds" -artifact_prefix="$here/$target/corpus/crash-" "$work/corpus" || status=$?
rm -rf "$work"
exit $status
