#!/usr/bin/env bash
# Which way the core's includes point. Hosts reach the program's identity
# and the command layer, the command layer reaches the features, and
# features reach only each other, the text helpers, the platform layer and
# the base types:
#
#   host/gtk, host/dev, host/cli -> host -> app -> commands -> features (fs, projects, search, update, ...)
#     -> platform -> text -> base
#
# Each folder of core/host/ is a host of its own (a program's entry and its
# transport); core/host itself holds what every host shares (the bridge
# script), so a host may include it but never another host. core/app (the
# version, the embedded page, the updater's settings) sits below every host,
# and the entry of each program lives with its host.
#
# Fails, naming each offending include, when a feature includes the command
# layer, the program's identity or a host, when one host includes another,
# when two features include each other both ways, or when a lower layer
# includes a higher one. Any new folder under core/ counts as a feature, and
# any new folder under core/host/ as a host.
#   tests/structure/arrows.sh [SOURCE_ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

# The layer of a path under core/: its first folder, or for a host's own
# files host/NAME.
layer_of() {
  local rest=${1#core/}
  layer=${rest%%/*}
  if [ "$layer" = host ]; then
    rest=${rest#host/}
    case $rest in */*) layer=host/${rest%%/*} ;; esac
  fi
}

# The rank of each layer; an include may point only at an equal or lower one.
rank_of() {
  case $1 in
    base) rank=0 ;;
    text) rank=1 ;;
    platform) rank=2 ;;
    commands) rank=4 ;;
    app) rank=5 ;;
    host) rank=6 ;;
    host/*) rank=7 ;;
    *) rank=3 ;;  # a feature
  esac
}

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

# Every include of a core header, as "core/FROM/...:core/TO/...".
while IFS= read -r line; do
  file=${line%%:*}
  header=${line#*:}
  header=${header#*\"}
  header=${header%\"*}
  layer_of "$file"
  from=$layer
  layer_of "$header"
  to=$layer
  [ "$from" = "$to" ] && continue
  rank_of "$from"
  from_rank=$rank
  rank_of "$to"
  to_rank=$rank
  if [ "$from_rank" = 3 ] && [ "$to_rank" -gt 3 ]; then
    fail "$file includes $header: a feature never includes the command layer, the program's identity or a host; return a typed result and let core/commands write the reply"
  elif [ "$from_rank" = 7 ] && [ "$to_rank" = 7 ]; then
    fail "$file includes $header: one host never includes another; move what both need into core/host or below"
  elif [ "$to_rank" -gt "$from_rank" ]; then
    fail "$file includes $header: core/$from sits below core/$to"
  fi
  if [ "$from_rank" = 3 ] && [ "$to_rank" = 3 ]; then echo "$from $to $file $header" >>"$edges"; fi
done < <(grep -rHE --include='*.h' --include='*.cc' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"core/' core | LC_ALL=C sort)

# Features may use each other one way only.
while read -r from to file header; do
  back=$(awk -v a="$to" -v b="$from" '$1 == a && $2 == b {print $3 " includes " $4; exit}' "$edges")
  if [ -n "$back" ] && [[ "$from" < "$to" ]]; then
    fail "core/$from and core/$to include each other: $file includes $header, and $back"
  fi
done < <(sort -u -k1,2 "$edges")

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) point the wrong way"
  exit 1
fi
echo "every include in core/ points one way"
