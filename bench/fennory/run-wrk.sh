#!/usr/bin/env bash
# The file server against nginx from Debian, both with two workers, under wrk with
# "Connection: close" (the file server closes after every request):
#   bench/fennory/run-wrk.sh <build dir> [seconds]
# Prints requests per second for a small file, throughput for one large file, and the
# ratios file server / nginx. Small files: 32 connections; the large file: 4 connections.
# WRK_VERBOSE=1 also prints wrk's own reports.
set -euo pipefail
build=$(cd "${1:?usage: run-wrk.sh <build dir> [seconds]}" && pwd)
seconds=${2:-10}
serve=$build/bench/bench_fennoryserve
[ -x "$serve" ] || { echo "no $serve: build bench_fennoryserve first" >&2; exit 1; }
command -v wrk >/dev/null && command -v nginx >/dev/null || { echo "needs wrk and nginx" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup () { [ -n "${WRK_VERBOSE:-}" ] && cat "$work/all";  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/root/small" "$work/nginx"
for i in $(seq 1 100); do head -c 1024 /dev/urandom > "$work/root/small/f$i.txt"; done
head -c $((64 * 1024 * 1024)) /dev/urandom > "$work/root/large.bin"

# nginx's workers run as another user.
chmod 755 "$work"
chmod -R a+rX "$work/root"

fport=18461
nport=18462
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  keepalive_timeout 0;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server { listen 127.0.0.1:$nport; root $work/root; }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" & pids+=($!)
HOME=$work/root "$serve" $fport & pids+=($!)
sleep 1

# wrk's figure of one run: requests/s or transfer/s in MB/s.
run () {
  wrk -t2 -c"$2" -d"${seconds}s" --timeout 30s -H "Connection: close" "$1" > "$work/out"
  cat "$work/out" >> "$work/all"
  local rps mbs
  rps=$(awk '/Requests\/sec/ { print $2 }' "$work/out")
  mbs=$(awk '/Transfer\/sec/ { v = $2; if (v ~ /GB/) f = 1024; else if (v ~ /KB/) f = 1 / 1024; else f = 1; sub (/[KMG]B/, "", v); print v * f }' "$work/out")
  echo "$rps $mbs"
}

read -r f_small _ < <(run "http://127.0.0.1:$fport/small/f7.txt" 32)
read -r n_small _ < <(run "http://127.0.0.1:$nport/small/f7.txt" 32)
read -r _ f_large < <(run "http://127.0.0.1:$fport/large.bin" 4)
read -r _ n_large < <(run "http://127.0.0.1:$nport/large.bin" 4)

awk -v f="$f_small" -v n="$n_small" 'BEGIN { printf "small file (1 KiB), req/s:  fennory %s  nginx %s  ratio %.2f\n", f, n, f / n }'
awk -v f="$f_large" -v n="$n_large" 'BEGIN { printf "large file (64 MiB), MB/s: fennory %s  nginx %s  ratio %.2f\n", f, n, f / n }'
