#!/usr/bin/env bash
# The window's start under a private Xvfb: from the program's launch to its
# home folder's rows on screen (goal <= 0.5 s), and to the rows of a folder
# of about 100000 entries named on its command line (goal <= 1.5 s), in the
# bench build (the test build without sanitizers: WebKitWebDriver needs its
# automation). Beside them, WebKit's own MiniBrowser to an empty page: the
# engine's floor.
#
#   bench/start/run.sh        BUSY=1 bench/start/run.sh        RUNS=5 (default)
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_bench_build
make_tree wide
minibrowser=$(ls /usr/lib/*/webkit2gtk-4.1/MiniBrowser 2>/dev/null | head -n1 || true)
start_busy_core
node "$ROOT/bench/start/start.mjs" "$BENCH_DATA/wide" "$minibrowser"
