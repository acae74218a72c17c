#!/usr/bin/env bash
# Which way the core's includes point. Hosts reach the command layer, the
# command layer reaches the features, and features reach only each other,
# the text helpers, the platform layer and the base types:
#
#   host, app -> commands -> features (fs, projects, search, ...) -> platform -> text -> base
#
# Fails, naming each offending include, when a feature includes the command
# layer or a host, when two features include each other both ways, or when
# a lower layer includes a higher one. Any new folder under core/ counts as
# a feature.
#   tests/structure/arrows.sh [SOURCE_ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

# The rank of each layer; an include may point only at an equal or lower one.
rank_of() {
  case $1 in
    base) rank=0 ;;
    text) rank=1 ;;
    platform) rank=2 ;;
    commands) rank=4 ;;
    host | app) rank=5 ;;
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
  from=${file#core/}
  from=${from%%/*}
  to=${header#core/}
  to=${to%%/*}
  [ "$from" = "$to" ] && continue
  rank_of "$from"
  from_rank=$rank
  rank_of "$to"
  to_rank=$rank
  if [ "$from_rank" = 3 ] && [ "$to_rank" -gt 3 ]; then
    fail "$file includes $header: a feature never includes the command layer or a host; return a typed result and let core/commands write the reply"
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
