#!/usr/bin/env bash
# Showing a repository folder of 10000 files, 200 of them changed and 50
# untracked. The goal is the page's: the rows on screen with the git letters
# on within 1.3x of the rows with them off (page.mjs, in Chromium against the
# release dev host), as the page asks for the letters only after the listing.
# Beside it, from the shell, what the letters cost of their own: list_dir
# alone, and list_dir followed by git_status. The reply is checked for the
# changed entries' letters.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_quarn_cmd
need_devhost
dir=$BENCH_DATA/git-status-10k
if [ ! -d "$dir/.git" ]; then
  rm -rf "$dir"
  mkdir -p "$dir"
  git -C "$dir" init -q
  for i in $(seq 1 10000); do echo "file $i" >"$dir/f$i.txt"; done
  # A repository's files are older than its index, as in one that is used:
  # files written in the index's own second would all be compared by content.
  touch -d '2 hours ago' "$dir"/f*.txt
  git -C "$dir" add -A
  git -C "$dir" -c user.name=bench -c user.email=bench@quarn.invalid -c commit.gpgsign=false commit -q -m files
  for i in $(seq 1 200); do echo changed >>"$dir/f$i.txt"; done
  for i in $(seq 1 50); do echo new >"$dir/new$i.txt"; done
fi

listing=("$QUARN_CMD" list_dir "{\"path\":\"$dir\",\"detect\":true}")
both() { "${listing[@]}" && "$QUARN_CMD" git_status "{\"path\":\"$dir\"}"; }

letters=$("$QUARN_CMD" git_status "{\"path\":\"$dir\"}" | grep -o '"letter":"[MU]"' | sort | uniq -c | tr -s ' ')
if [ "$letters" != " 200 \"letter\":\"M\"
 50 \"letter\":\"U\"" ]; then
  echo "git_status gave other letters: $letters" >&2
  exit 1
fi

# Side by side in each round, so both see the same load.
plain_times=() both_times=()
for round in 1 2 3; do
  plain_times+=("$(median_ms "${listing[@]}")")
  both_times+=("$(median_ms both)")
done
plain_ms=$(median "${plain_times[@]}")
both_ms=$(median "${both_times[@]}")

echo "a 10000-file repository folder (200 modified, 50 untracked)"
echo "from the shell (quarn-cmd), median of 3 x $RUNS runs"
echo "  list_dir:               ${plain_ms} ms (rounds: ${plain_times[*]})"
echo "  list_dir + git_status:  ${both_ms} ms (rounds: ${both_times[*]}; $(ratio "$both_ms" "$plain_ms")x)"
QUARN_BUILD_DIR=$BUILD_DIR node "$ROOT/bench/git_status/page.mjs" "$dir" "$RUNS"
