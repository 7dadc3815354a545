#!/usr/bin/env bash
# A TLS server of the build machine for the Windows client's tests under wine, where schannel
# cannot serve a certificate: the host's openssl on a free loopback port, echoing each line
# reversed, for at most 20 minutes.
#   servidor_tls.sh sobe DIR   starts it with DIR/servidor.crt and .key; its port goes to DIR/porta
#   servidor_tls.sh desce DIR  stops it
set -euo pipefail
dir=$2
para() {
  if [ -f "$dir/pid" ]; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid"
  fi
  rm -f "$dir/porta"
}
case $1 in
  desce) para ;;
  sobe)
    para
    # A port taken meanwhile by another program makes openssl end at once: another port, then.
    for tentativa in 1 2 3 4 5 6 7 8; do
      porta=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
      timeout 1200 openssl s_server -quiet -rev -accept "127.0.0.1:$porta" \
        -cert "$dir/servidor.crt" -key "$dir/servidor.key" </dev/null >"$dir/servidor.log" 2>&1 &
      pid=$!
      for i in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        if (exec 3<>"/dev/tcp/127.0.0.1/$porta") 2>/dev/null; then
          echo "$pid" >"$dir/pid"
          echo "$porta" >"$dir/porta"
          exit 0
        fi
        sleep 0.1
      done
      kill "$pid" 2>/dev/null || true
    done
    echo "no TLS server could be started; the last output: $(cat "$dir/servidor.log")" >&2
    exit 1
    ;;
  *) echo "usage: servidor_tls.sh sobe|desce DIR" >&2; exit 2 ;;
esac
