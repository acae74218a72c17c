#!/usr/bin/env bash
# The command palette over the `deep` tree (about 300000 entries), in
# Chromium against the release dev host: opening it (Ctrl+K to the input
# focused and the list drawn) with a frecency table of 400 paths (goal <= 30
# ms), and a file search typed quickly: how many searches ten keystrokes send
# (goal: exactly one) and the time from the last keystroke to the Files
# section drawn (goal <= 140 ms + the search's own time + 30 ms), with the
# same search from the shell beside it.
#   PATTERN=button_pan bench/palette/run.sh
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_quarn_cmd
need_devhost
make_tree deep
dir=$BENCH_DATA/deep
pattern=${PATTERN:-button_pan}

cmd_ms=$(median_ms "$QUARN_CMD" search "{\"root\":\"$dir\",\"query\":\"$pattern\",\"limit\":60}")
echo "search from the shell (quarn-cmd, limit 60): ${cmd_ms} ms, median of $RUNS runs"
QUARN_BUILD_DIR=$BUILD_DIR node "$ROOT/bench/palette/palette.mjs" "$dir" "$pattern" "$RUNS"
