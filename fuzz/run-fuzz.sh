#!/usr/bin/env bash
# Runs a real libFuzzer session: fuzz/run-fuzz.sh <target> [seconds] [build-dir]
# Needs the test build (clang, sanitizers); the target runs with the environment of its corpus
# replay under CTest (fuzz_<target>_replay), its own sanitizer options included.
# The session's folder, printed at the end, holds:
#   new/      inputs that found new coverage, for merging into the committed corpus
#             (<build>/fuzz/fuzz_<target> -merge=1 fuzz/<target>/corpus <session>/new);
#   crashes/  crashes, leaks and time-outs: a maintainer minimises one
#             (-minimize_crash=1) and adds it to the corpus together with the fix;
#   log       libFuzzer's output.
# The committed corpus is only read.
set -euo pipefail
target=${1:?usage: run-fuzz.sh <target> [seconds] [build-dir]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=${3:-$here/../build-test}
bin=$build/fuzz/fuzz_$target
[ -x "$bin" ] || { echo "no fuzz target $bin: build the test configuration first" >&2; exit 1; }
session=$build/fuzz-sessions/$target-$(date -u +%Y%m%dT%H%M%S)-$$
mkdir -p "$session/new" "$session/crashes"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config
export XDG_DATA_HOME=$scratch/home/.local/share XDG_CACHE_HOME=$scratch/home/.cache
export XDG_RUNTIME_DIR=$scratch/runtime
# The environment of the target's corpus replay under CTest (its sanitizer options with the
# target's own, the suppressions, the platform), as CTest gives it.
replay=fuzz_${target}_replay
environment=$(cd "$build" && ctest --show-only=json-v1 -R "^${replay}\$" | python3 -c '
import json, sys
tests = json.load (sys.stdin) ["tests"]
if len (tests) != 1:
    sys.exit ("no test " + sys.argv [1] + " in the build")
for p in tests [0].get ("properties", []):
    if p ["name"] == "ENVIRONMENT":
        print ("\n".join (p ["value"]))
' "$replay")
while IFS= read -r variable; do
  if [ -n "$variable" ]; then export "$variable"; fi
done <<<"$environment"
# New inputs go to the first folder only; the committed corpus is read as a second one.
set +e
"$bin" -max_total_time="$seconds" -timeout=30 -artifact_prefix="$session/crashes/" \
  "$session/new" "$here/$target/corpus" 2>&1 | tee "$session/log"
status=${PIPESTATUS[0]}
set -e
echo "session: $session" >&2
exit "$status"
