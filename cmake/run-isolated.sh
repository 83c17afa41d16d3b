#!/bin/sh
# Runs a command with its own temporary HOME, XDG directories and runtime directory.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/velnor-test.XXXXXX") || exit 1
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"
HOME="$root/home"
XDG_CONFIG_HOME="$root/config"
XDG_DATA_HOME="$root/data"
XDG_CACHE_HOME="$root/cache"
XDG_RUNTIME_DIR="$root/runtime"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR QT_QPA_PLATFORM
cd "$root/home" || exit 1
"$@"
status=$?
cd / && rm -rf "$root"
exit $status
