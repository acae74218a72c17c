#!/usr/bin/env bash
# list_dir of one folder of about 100000 entries, JSON reply included, beside
# find printing the same per-entry facts (one lstat each): with detection on,
# as the page asks, and off. The three take turns in each round, so a change
# in the machine's load falls on all alike.
#   BUSY=1 bench/list_dir/run.sh   the same with one core kept busy
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_quarn_cmd
make_tree wide
dir=$BENCH_DATA/wide
entries=$(find "$dir" -mindepth 1 -maxdepth 1 | wc -l)

for detect in true false; do
  listed=$("$QUARN_CMD" list_dir "{\"path\":\"$dir\",\"detect\":$detect}" | grep -o '"name":' | wc -l)
  if [ "$listed" != "$entries" ]; then
    echo "list_dir (detect $detect) gave $listed entries, the folder holds $entries" >&2
    exit 1
  fi
done

start_busy_core
find_times=() detect_times=() plain_times=()
for round in 1 2 3; do
  find_times+=("$(median_ms find "$dir" -maxdepth 1 -printf '%y %s %T@ %p\n')")
  detect_times+=("$(median_ms "$QUARN_CMD" list_dir "{\"path\":\"$dir\",\"detect\":true}")")
  plain_times+=("$(median_ms "$QUARN_CMD" list_dir "{\"path\":\"$dir\",\"detect\":false}")")
done
find_ms=$(median "${find_times[@]}")
detect_ms=$(median "${detect_times[@]}")
plain_ms=$(median "${plain_times[@]}")

goal=$(goal 0.6 0.8)
echo "list_dir, $entries entries, median of 3 x $RUNS runs"
load_note
echo "  find -printf:                ${find_ms} ms (rounds: ${find_times[*]})"
echo "  quarn list_dir, detect on:   ${detect_ms} ms (rounds: ${detect_times[*]}; $(ratio "$detect_ms" "$find_ms")x find; goal <= ${goal}x)"
echo "  quarn list_dir, detect off:  ${plain_ms} ms (rounds: ${plain_times[*]}; $(ratio "$plain_ms" "$find_ms")x find)"
