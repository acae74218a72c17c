#!/usr/bin/env bash
# The window's memory under a private Xvfb: PSS after start on a small home
# folder in the release program (goal <= 225 MB, what the engine itself
# takes plus a little), and in the bench build (automation) after 500
# navigations among folders of up to 10000 entries (goal: within 10% of what
# it held after the first) and after the folder of about 100000 entries
# (goal <= 300 MB). See memory.mjs.
#
#   bench/window/run.sh        BUSY=1 bench/window/run.sh
#   QUARN=path/to/quarn RUNS=3 NAVIGATIONS=500 bench/window/run.sh
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
QUARN=${QUARN:-$ROOT/build/quarn}
if [ ! -x "$QUARN" ]; then
  echo "Build the release program first: ./dev build" >&2
  exit 1
fi
need_bench_build
make_tree wide
start_busy_core
node "$ROOT/bench/window/memory.mjs" "$QUARN" "$BENCH_DATA/wide"
