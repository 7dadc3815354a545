#!/usr/bin/env bash
# The game server of the build machine for the Windows client's tests under wine, where the
# server is not built: started on a free loopback port for at most 20 minutes.
#   servidor_hospede.sh sobe SERVIDOR DIR  starts SERVIDOR; its address goes to DIR/url
#   servidor_hospede.sh desce SERVIDOR DIR stops it
set -euo pipefail
servidor=$2
dir=$3
para() {
  if [ -f "$dir/pid" ]; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid"
  fi
  rm -f "$dir/url"
}
case $1 in
  desce) para ;;
  sobe)
    para
    mkdir -p "$dir"
    timeout 1200 "$servidor" --porta 0 </dev/null >"$dir/servidor.log" 2>&1 &
    pid=$!
    for i in $(seq 100); do
      url=$(sed -n 's/^zumbar-servidor: listening on //p' "$dir/servidor.log")
      if [ -n "$url" ]; then
        echo "$pid" >"$dir/pid"
        echo "$url" >"$dir/url"
        exit 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    echo "the server did not start; its output: $(cat "$dir/servidor.log")" >&2
    exit 1
    ;;
  *) echo "usage: servidor_hospede.sh sobe|desce SERVIDOR DIR" >&2; exit 2 ;;
esac
