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
BUILD_DIR=${QUARN_BUILD_DIR:-$ROOT/build}
if [ ! -x "$BUILD_DIR/quarn-devhost" ]; then
  echo "Build the release dev host first: cmake --build build --target quarn-devhost" >&2
  exit 1
fi
dir=$BENCH_DATA/p1000/repos
if [ ! -d "$dir" ]; then
  if [ ! -f "$MKTREE" ]; then
    echo "The tree generator is missing: $MKTREE (set QUARN_MKTREE)" >&2
    exit 1
  fi
  python3 "$MKTREE" "$BENCH_DATA/p1000" --kinds repos --repos-m 1000 >&2
fi

ls_ms=$(median_ms ls -l "$dir")
echo "ls -l of the folder: ${ls_ms} ms, median of $RUNS runs"
QUARN_BUILD_DIR=$BUILD_DIR node "$ROOT/bench/projects/render.mjs" "$dir" "$RUNS"
