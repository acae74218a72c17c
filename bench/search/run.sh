#!/usr/bin/env bash
# search for a substring over the `deep` tree (about 300000 entries with
# node_modules, .git, target and the like), beside fdfind with the same skip
# set and pattern, both warm; then the peak memory of one search with limit
# 60. `scanned` is checked against find with the same folders pruned.
#   PATTERN=handler bench/search/run.sh
#   BUSY=1 bench/search/run.sh   the same with one core kept busy
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_quarn_cmd
if ! command -v fdfind >/dev/null; then
  echo "fdfind is missing: apt-get install fd-find" >&2
  exit 1
fi
make_tree deep
dir=$BENCH_DATA/deep
pattern=${PATTERN:-handler}
args="{\"root\":\"$dir\",\"query\":\"$pattern\",\"limit\":60}"

skip=(node_modules .git target '$RECYCLE.BIN' 'System Volume Information' bin obj .next dist __pycache__ .venv venv)
excludes=() prune=()
for name in "${skip[@]}"; do
  excludes+=(-E "$name")
  prune+=(${prune[@]:+-o} -name "$name")
done

# Skipped folders are entries themselves; only what is inside them is left out.
expected=$(find "$dir" -mindepth 1 \( -type d \( "${prune[@]}" \) -prune -print \) -o -print | wc -l)
reply=$("$QUARN_CMD" search "$args")
read -r scanned truncated hits < <(python3 -c '
import json, sys
r = json.load(sys.stdin)
print(r["scanned"], str(r["truncated"]).lower(), len(r["hits"]))' <<<"$reply")
if [ "$scanned" != "$expected" ] || [ "$truncated" != false ]; then
  echo "search scanned $scanned entries (truncated $truncated); find counts $expected" >&2
  exit 1
fi

start_busy_core
fd_times=() quarn_times=()
for round in 1 2 3; do
  fd_times+=("$(median_ms fdfind -HI -i -F "${excludes[@]}" "$pattern" "$dir")")
  quarn_times+=("$(median_ms "$QUARN_CMD" search "$args")")
done
fd_ms=$(median "${fd_times[@]}")
quarn_ms=$(median "${quarn_times[@]}")
peak_kb=$( { /usr/bin/time -f %M "$QUARN_CMD" search "$args" >/dev/null; } 2>&1 | tail -1)

goal=$(goal 0.33 0.5)
echo "search \"$pattern\" under deep ($scanned entries scanned, $hits hits kept), median of 3 x $RUNS runs"
load_note
echo "  fdfind -HI -i -F -E...: ${fd_ms} ms (rounds: ${fd_times[*]})"
echo "  quarn search:           ${quarn_ms} ms (rounds: ${quarn_times[*]}; $(ratio "$quarn_ms" "$fd_ms")x fdfind; goal <= ${goal}x)"
echo "  entries scanned per s:  $(awk -v n="$scanned" -v ms="$quarn_ms" 'BEGIN {printf "%.0f", n * 1000 / ms}')"
echo "  peak memory, limit 60:  $((peak_kb / 1024)) MB ($peak_kb kB; goal < 50 MB)"
