#!/usr/bin/env bash
# The file list on a folder of about 100000 entries, in Chromium against the
# release dev host: a filter keystroke, its rebuild and its render pass (goal
# <= 50 ms), the render pass alone (goal <= 40 ms), and navigation to rows on
# screen (goal <= 1.5x list_dir from the shell), with list_dir from the shell
# beside it, in the same run. BUSY=1 keeps a core busy meanwhile.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_quarn_cmd
need_devhost
make_tree wide
dir=$BENCH_DATA/wide
start_busy_core

cmd_ms=$(median_ms "$QUARN_CMD" list_dir "{\"path\":\"$dir\",\"detect\":true}")
echo "list_dir from the shell (quarn-cmd, detect on): ${cmd_ms} ms, median of $RUNS runs"
QUARN_BUILD_DIR=$BUILD_DIR node "$ROOT/bench/page/render.mjs" "$dir" "$RUNS" "$cmd_ms"
