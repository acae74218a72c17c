#!/usr/bin/env bash
# The projects view on a folder of 1000 repositories, in Chromium against the
# release dev host: the view's draw (goal <= 50 ms), families suggested for
# the 1000 names (goal: within the same 50 ms), scrolling the view (goal: no
# draw while scrolling), and the preview pane's draw for one entry up to its
# text request (goal <= 5 ms). Beside them, listing the folder with `ls -l`
# and asking git for the 1000 repositories' state, which is what a user would
# otherwise run to see the same.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_quarn_cmd
need_devhost
# Its own folder: the `repos` tree of the other benchmarks holds 200.
BENCH_DATA=$BENCH_DATA/p1000 make_tree repos --repos-m 1000
dir=$BENCH_DATA/p1000/repos

ls_ms=$(median_ms ls -l "$dir")
echo "ls -l of the folder: ${ls_ms} ms, median of $RUNS runs"
QUARN_BUILD_DIR=$BUILD_DIR node "$ROOT/bench/projects/render.mjs" "$dir" "$RUNS"
