#!/usr/bin/env bash
# The command bridge in the real window: see run.mjs.
#
#   bench/bridge/run.sh        BUSY=1 bench/bridge/run.sh
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_bench_build
start_busy_core
node "$ROOT/bench/bridge/run.mjs"
