#!/usr/bin/env bash
# list_dir of one folder of about 100000 entries, JSON reply included, beside
# find printing the same per-entry facts (one lstat each).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_quarn_cmd
make_tree wide
dir=$BENCH_DATA/wide
entries=$(find "$dir" -mindepth 1 -maxdepth 1 | wc -l)

find_ms=$(median_ms find "$dir" -maxdepth 1 -printf '%y %s %T@ %p\n')
quarn_ms=$(median_ms "$QUARN_CMD" list_dir "{\"path\":\"$dir\",\"detect\":false}")
listed=$("$QUARN_CMD" list_dir "{\"path\":\"$dir\",\"detect\":false}" | grep -o '"name":' | wc -l)
if [ "$listed" != "$entries" ]; then
  echo "list_dir gave $listed entries, the folder holds $entries" >&2
  exit 1
fi

echo "list_dir, $entries entries, median of $RUNS runs"
echo "  find -printf:   ${find_ms} ms"
echo "  quarn list_dir: ${quarn_ms} ms ($(ratio "$quarn_ms" "$find_ms")x find; goal <= 0.7x)"
