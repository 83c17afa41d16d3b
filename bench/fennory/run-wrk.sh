#!/usr/bin/env bash
# The file server against nginx from Debian, both with two workers, under wrk:
#   bench/fennory/run-wrk.sh <build dir> [seconds per run] [rounds]
# Four cases: a 1 KiB file and a 100 MiB file, each with "Connection: close" and with
# keep-alive (nginx keeps its usual keep-alive; the file server closes after every answer).
# The two servers run alternately, case by case, for the given number of rounds; it prints
# the medians of requests/s, MB/s, p99 latency and wrk's error count of each server, and the
# ratios file server / nginx (for p99: lower is better).
# Environment: FENNORY_SERVE=<program> serves with another build's program;
# WRK_THREADS / WRK_SMALL_CONNECTIONS / WRK_LARGE_CONNECTIONS set wrk's load;
# WRK_VERBOSE=1 also prints wrk's own reports.
set -euo pipefail
build=$(cd "${1:?usage: run-wrk.sh <build dir> [seconds] [rounds]}" && pwd)
seconds=${2:-5}
rounds=${3:-3}
serve=${FENNORY_SERVE:-$build/bench/bench_fennoryserve}
[ -x "$serve" ] || { echo "no $serve: build bench_fennoryserve first" >&2; exit 1; }
command -v wrk >/dev/null && command -v nginx >/dev/null || { echo "needs wrk and nginx" >&2; exit 1; }

# The client must not be the limit: a wrk thread per two connections of the small cases,
# bounded by the machine's processors.
threads=${WRK_THREADS:-$(( $(nproc) > 8 ? 8 : $(nproc) ))}
small_conns=${WRK_SMALL_CONNECTIONS:-64}
large_conns=${WRK_LARGE_CONNECTIONS:-4}

work=$(mktemp -d)
pids=()
cleanup () { [ -n "${WRK_VERBOSE:-}" ] && cat "$work/all" 2>/dev/null; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/root/small" "$work/nginx"
for i in $(seq 1 100); do head -c 1024 /dev/urandom > "$work/root/small/f$i.txt"; done
head -c $((100 * 1024 * 1024)) /dev/urandom > "$work/root/large.bin"

# nginx's workers run as another user.
chmod 755 "$work"
chmod -R a+rX "$work/root"

fport=${FENNORY_PORT:-18461}
nport=${NGINX_PORT:-18462}
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  keepalive_requests 100000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server { listen 127.0.0.1:$nport; root $work/root; }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" & pids+=($!)
HOME=$work/root "$serve" "$fport" & pids+=($!)

# Both servers answer before the first run.
for port in "$fport" "$nport"; do
  for _ in $(seq 1 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/small/f1.txt" && break
    sleep 0.1
  done
done

# One wrk run: "req/s MB/s p99-ms errors".
run () {
  local url=$1 conns=$2 mode=$3 header=()
  [ "$mode" = close ] && header=(-H "Connection: close")
  local t=$threads
  [ "$t" -gt "$conns" ] && t=$conns
  wrk -t"$t" -c"$conns" -d"${seconds}s" --timeout 30s --latency "${header[@]}" "$url" > "$work/out" 2>&1 || true
  { echo "== $url $mode"; cat "$work/out"; } >> "$work/all"
  awk '
    function ms (v) { if (v ~ /us$/) { sub (/us$/, "", v); return v / 1000 } if (v ~ /ms$/) { sub (/ms$/, "", v); return v }
                      if (v ~ /s$/) { sub (/s$/, "", v); return v * 1000 } return v }
    function mb (v) { f = 1; if (v ~ /GB$/) f = 1024; else if (v ~ /KB$/) f = 1 / 1024; else if (v ~ /B$/ && v !~ /MB$/) f = 1 / 1048576;
                      sub (/[KMG]?B$/, "", v); return v * f }
    /Requests\/sec/ { rps = $2 }
    /Transfer\/sec/ { mbs = mb($2) }
    /^ +99%/ { p99 = ms($2) }
    /Non-2xx|Socket errors/ { gsub (/[^0-9 ]/, " "); n = split ($0, a, " "); for (i = 1; i <= n; ++i) err += a[i] }
    END { printf "%s %s %s %d\n", rps + 0, mbs + 0, p99 + 0, err }' "$work/out"
}

cases=("small close" "small keepalive" "large close" "large keepalive")
declare -A results
for round in $(seq 1 "$rounds"); do
  for c in "${cases[@]}"; do
    read -r size mode <<< "$c"
    if [ "$size" = small ]; then path=/small/f7.txt; conns=$small_conns; else path=/large.bin; conns=$large_conns; fi
    # Alternate which server goes first, so that neither always runs on a warmer machine.
    if (( round % 2 )); then order=(f n); else order=(n f); fi
    for s in "${order[@]}"; do
      port=$fport; [ "$s" = n ] && port=$nport
      results[$s,$c]+="$(run "http://127.0.0.1:$port$path" "$conns" "$mode")"$'\n'
    done
  done
done

median () { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
col () { printf '%s' "$1" | awk -v c="$2" 'NF { print $c }' | median; }

printf "wrk: %s threads, %s connections (small) / %s (large), %s s x %s rounds; medians\n" \
  "$threads" "$small_conns" "$large_conns" "$seconds" "$rounds"
printf "%-22s %12s %12s %8s %10s %10s %8s %8s %8s %8s\n" case f_req/s n_req/s ratio f_MB/s n_MB/s f_p99ms n_p99ms p99rat f/n_err
for c in "${cases[@]}"; do
  f=${results[f,$c]}; n=${results[n,$c]}
  fr=$(col "$f" 1); nr=$(col "$n" 1); fm=$(col "$f" 2); nm=$(col "$n" 2); fp=$(col "$f" 3); np=$(col "$n" 3)
  fe=$(col "$f" 4); ne=$(col "$n" 4)
  awk -v c="$c" -v fr="$fr" -v nr="$nr" -v fm="$fm" -v nm="$nm" -v fp="$fp" -v np="$np" -v fe="$fe" -v ne="$ne" 'BEGIN {
    printf "%-22s %12.0f %12.0f %8.2f %10.1f %10.1f %8.2f %8.2f %8.2f %8s\n", c, fr, nr, (nr ? fr / nr : 0), fm, nm, fp, np, (np ? fp / np : 0), fe "/" ne }'
done
