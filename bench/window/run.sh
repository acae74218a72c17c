#!/usr/bin/env bash
# The window's memory after start: the proportional set size (PSS) of the
# program and of every process it started (WebKit's web and network
# processes), from /proc/PID/smaps_rollup, on a small home folder under a
# private Xvfb. PSS shares each shared page out among the processes that
# map it, so the parts add up to what the program really costs.
#
#   bench/window/run.sh            # the release program in build/
#   QUARN=path/to/quarn bench/window/run.sh
#
# Prints each process (name, PSS in MB) and the total, the median of RUNS
# starts (default 3), each measured once the memory has settled after start.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
QUARN=${QUARN:-$ROOT/build/quarn}
RUNS=${RUNS:-3}
SETTLE_S=${SETTLE_S:-4}
if [ ! -x "$QUARN" ]; then
  echo "Build the release program first: ./dev build" >&2
  exit 1
fi

work=$(mktemp -d /tmp/quarn-window-bench.XXXXXX)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -TERM -- "-$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and says which on descriptor 3.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

# A small home folder: a few files and folders, a project among them.
home=$work/home
mkdir -p "$home/Documents" "$home/Downloads" "$home/project/src" "$home/.run"
chmod 700 "$home/.run"
for i in $(seq 20); do echo "note $i" >"$home/note-$i.txt"; done
echo '[package]' >"$home/project/Cargo.toml"

# The PIDs of `pid` and everything below it.
tree_pids() {
  local pid=$1 child
  echo "$pid"
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do tree_pids "$child"; done
}

# "name PSS-kB private-kB" per process of the tree. PSS shares out pages
# shared with any process, other programs' WebKit processes included, so on
# a busy machine the private part (USS) is the steadier figure.
tree_pss() {
  local pid kb name
  for pid in $(tree_pids "$1"); do
    kb=$(awk '/^Pss:/ {p = $2} /^Private_(Clean|Dirty):/ {u += $2} END {if (p != "") print p, u}' \
      /proc/"$pid"/smaps_rollup 2>/dev/null || true)
    name=$(cat /proc/"$pid"/comm 2>/dev/null || true)
    [ -n "$kb" ] && echo "$name $kb"
  done
}

total_kb() { awk '{s += $2} END {print s + 0}'; }

results=()
for run in $(seq "$RUNS"); do
  rm -rf "$home/.local" "$home/.cache" "$home/.config"
  setsid env -i PATH="$PATH" HOME="$home" DISPLAY="$display" XDG_RUNTIME_DIR="$home/.run" \
    XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    NO_AT_BRIDGE=1 "$QUARN" >/dev/null 2>&1 &
  app_pid=$!
  # Settled: the total moved by less than 1 MB over SETTLE_S seconds, once
  # the web process is there (at most 60 s).
  last=0
  for _ in $(seq 60); do
    sleep "$SETTLE_S"
    now=$(tree_pss "$app_pid" | total_kb)
    web=$(tree_pss "$app_pid" | grep -c WebKitWebProces || true)
    if [ "$web" -gt 0 ] && [ $((now - last)) -lt 1024 ] && [ $((last - now)) -lt 1024 ]; then break; fi
    last=$now
  done
  tree_pss "$app_pid" >"$work/run-$run"
  results+=("$(total_kb <"$work/run-$run") $run")
  kill -TERM -- "-$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  sleep 1
done

median=$(printf '%s\n' "${results[@]}" | sort -n | awk '{a[NR]=$0} END {print a[int((NR+1)/2)]}')
run=${median#* }
echo "PSS after start on a small home folder ($QUARN), the median of $RUNS starts:"
echo "  process                  PSS        private"
awk '{printf "  %-22s %7.1f MB %7.1f MB\n", $1, $2 / 1024, $3 / 1024}' "$work/run-$run"
awk '{s += $2; u += $3} END {printf "  %-22s %7.1f MB %7.1f MB\n", "total", s / 1024, u / 1024}' "$work/run-$run"
