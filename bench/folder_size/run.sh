#!/usr/bin/env bash
# folder_size of a source-like tree of about 300000 entries beside du -sb on
# the same tree, warm cache. The total must be exact: the sum of the sizes of
# every non-folder entry (links with their own size). du -sb also counts the
# folders' own sizes, so its figure is checked as that sum plus theirs.
#   BUSY=1 bench/folder_size/run.sh   the same with one core kept busy
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_quarn_cmd
make_tree deep
dir=$BENCH_DATA/deep

entries=$(find "$dir" -mindepth 1 | wc -l)
files_bytes=$(find "$dir" -mindepth 1 ! -type d -printf '%s\n' | awk '{s += $1} END {printf "%d", s}')
folders_bytes=$(find "$dir" -type d -printf '%s\n' | awk '{s += $1} END {printf "%d", s}')
du_bytes=$(du -sb "$dir" | cut -f1)
quarn_bytes=$("$QUARN_CMD" folder_size "{\"path\":\"$dir\"}")
if [ "$quarn_bytes" != "$files_bytes" ]; then
  echo "folder_size gave $quarn_bytes bytes; the entries' sizes add up to $files_bytes" >&2
  exit 1
fi
if [ "$du_bytes" != "$((files_bytes + folders_bytes))" ]; then
  echo "du -sb gave $du_bytes bytes, expected files $files_bytes + folders $folders_bytes" >&2
  exit 1
fi

# The two commands take turns, one warm-up each first, so a change in the
# machine's load falls on both alike; the medians are compared.
wall_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
start_busy_core
du -sb "$dir" >/dev/null
"$QUARN_CMD" folder_size "{\"path\":\"$dir\"}" >/dev/null
du_runs=() quarn_runs=()
for _ in $(seq "$RUNS"); do
  du_runs+=("$(wall_ms du -sb "$dir")")
  quarn_runs+=("$(wall_ms "$QUARN_CMD" folder_size "{\"path\":\"$dir\"}")")
done
du_ms=$(printf '%s\n' "${du_runs[@]}" | median)
quarn_ms=$(printf '%s\n' "${quarn_runs[@]}" | median)

goal=$(goal 0.45 0.7)
echo "folder_size, $entries entries, median of $RUNS runs, warm cache"
load_note
echo "  total: $quarn_bytes bytes (du -sb: $du_bytes = the same + $folders_bytes of folder sizes)"
echo "  du -sb:            ${du_ms} ms (runs: ${du_runs[*]})"
echo "  quarn folder_size: ${quarn_ms} ms ($(ratio "$quarn_ms" "$du_ms")x du; goal <= ${goal}x) (runs: ${quarn_runs[*]})"
