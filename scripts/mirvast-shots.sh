#!/usr/bin/env bash
# Takes the browser extensions' screenshots under Xvfb with openbox: scripts/mirvast-shots.sh <build-dir>
# Writes docs/mirvast_tessit-speeddial.png and docs/mirvast_hulvane-night.png.
set -euo pipefail
build=${1:?usage: mirvast-shots.sh <build-dir>}
here=$(cd "$(dirname "$0")/.." && pwd)
shots=$(find "$build/tests/programs" -name '*mirvast_tessit_shots' -type f | head -1)
shot () {
	local mode=$1 out=$2
	HOME=$(mktemp -d) xvfb-run -a -s '-screen 0 1280x800x24' sh -c "
		openbox & sleep 1
		'$shots' $mode > \$HOME/out.txt 2>/dev/null &
		pid=\$!
		for i in \$(seq 1 600); do grep -q ready \$HOME/out.txt 2>/dev/null && break; sleep 0.2; done
		xwd -root -silent | convert xwd:- '$out'
		kill \$pid"
}
shot speeddial "$here/docs/mirvast_tessit-speeddial.png"
shot night "$here/docs/mirvast_hulvane-night.png"
