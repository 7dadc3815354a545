#!/usr/bin/env bash
# The build machine's helper that starts and kills game servers for the Windows client's tests
# under wine, where the server is not built (zumbar-hospedeiro), up for at most 30 minutes.
#   hospedeiro.sh sobe HOSPEDEIRO SERVIDOR DIR  starts it; its port and key go to DIR/endereco
#   hospedeiro.sh desce HOSPEDEIRO SERVIDOR DIR stops it, and every server it started
set -euo pipefail
hospedeiro=$2
servidor=$3
dir=$4
para() {
  if [ -f "$dir/pid" ]; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid"
  fi
  rm -f "$dir/endereco"
}
case $1 in
  desce) para ;;
  sobe)
    para
    mkdir -p "$dir"
    "$hospedeiro" "$servidor" "$dir/endereco" 1800 </dev/null >"$dir/hospedeiro.log" 2>&1 &
    pid=$!
    for i in $(seq 100); do
      if [ -s "$dir/endereco" ]; then
        echo "$pid" >"$dir/pid"
        exit 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    echo "the helper did not start; its output: $(cat "$dir/hospedeiro.log")" >&2
    exit 1
    ;;
  *) echo "usage: hospedeiro.sh sobe|desce HOSPEDEIRO SERVIDOR DIR" >&2; exit 2 ;;
esac
