#!/usr/bin/env bash
# project_info over the 200 repositories of the `repos` tree, beside the same
# 1000 git commands run by xargs 32 at a time. The reply is checked against
# what the generator says each repository holds.
#   BUSY=1 bench/project_info/run.sh   the same with one core kept busy
set -euo pipefail
RUNS=${RUNS:-3}  # each run starts 1000 git processes
source "$(dirname "$0")/../lib.sh"
need_quarn_cmd
make_tree repos
repos=$BENCH_DATA/repos
manifest=$BENCH_DATA/repos.json

paths=()
for dir in "$repos"/*/; do paths+=("${dir%/}"); done
count=${#paths[@]}
args=$(printf '"%s",' "${paths[@]}")
args="{\"paths\":[${args%,}]}"

commands=$(mktemp)
trap 'rm -f "$commands"; stop_busy_core' EXIT
for dir in "${paths[@]}"; do
  for question in "branch --show-current" "status --porcelain" "log -1 --format=%ct" \
                  "remote get-url origin" "rev-list --left-right --count @{u}...HEAD"; do
    echo "-c safe.directory=* -C $dir $question"
  done
done >"$commands"

xargs_git() { xargs -P 32 -L 1 git <"$commands"; }

# The reply must say what the generator made.
"$QUARN_CMD" project_info "$args" | python3 -c '
import json, sys
reply = json.load(sys.stdin)
made = {r["name"]: r for r in json.load(open(sys.argv[1]))}
wrong = []
for rec in reply:
    want = made[rec["path"].rsplit("/", 1)[1]]
    branch = None if want["detached"] else want["branch"]
    got = (rec["git"], rec["branch"], rec["dirty"], rec["remote"], rec["ahead"])
    expect = (True, branch, want["changed"], want["remote"], want["unpushed"] if want["remote"] else 0)
    if got != expect:
        wrong.append((rec["path"], got, expect))
if len(reply) != int(sys.argv[2]) or wrong:
    sys.exit("project_info disagrees with the generator: %d records, %s" % (len(reply), wrong[:3]))
' "$manifest" "$count"

# Side by side in each round, so both see the same load.
start_busy_core
trap 'rm -f "$commands"; stop_busy_core' EXIT
xargs_times=() quarn_times=()
for round in 1 2 3; do
  xargs_times+=("$(median_ms xargs_git)")
  quarn_times+=("$(median_ms "$QUARN_CMD" project_info "$args")")
done
xargs_ms=$(median "${xargs_times[@]}")
quarn_ms=$(median "${quarn_times[@]}")

goal=$(goal 0.75 0.9)
echo "project_info, $count repositories ($((count * 5)) git runs), median of 3 x $RUNS runs"
load_note
echo "  xargs -P 32 git:      ${xargs_ms} ms (rounds: ${xargs_times[*]})"
echo "  quarn project_info:   ${quarn_ms} ms (rounds: ${quarn_times[*]}; $(ratio "$quarn_ms" "$xargs_ms")x xargs; goal <= ${goal}x)"
echo "  per repository:       $(ratio "$quarn_ms" "$count") ms"
