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
rank() {
  case $1 in
    base) echo 0 ;;
    text) echo 1 ;;
    platform) echo 2 ;;
    commands) echo 4 ;;
    host | app) echo 5 ;;
    *) echo 3 ;;  # a feature
  esac
}
is_feature() { [ "$(rank "$1")" = 3 ]; }

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

while IFS= read -r file; do
  from=$(echo "$file" | cut -d/ -f2)
  while IFS= read -r header; do
    to=$(echo "$header" | cut -d/ -f2)
    [ "$from" = "$to" ] && continue
    if is_feature "$from" && { [ "$to" = commands ] || [ "$to" = host ] || [ "$to" = app ]; }; then
      fail "$file includes $header: a feature never includes the command layer or a host; return a typed result and let core/commands write the reply"
    elif [ "$(rank "$to")" -gt "$(rank "$from")" ]; then
      fail "$file includes $header: core/$from sits below core/$to"
    fi
    if is_feature "$from" && is_feature "$to"; then echo "$from $to $file $header" >>"$edges"; fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(core\/[^"]*\)".*/\1/p' "$file")
done < <(find core -type f \( -name '*.h' -o -name '*.cc' \) | LC_ALL=C sort)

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
