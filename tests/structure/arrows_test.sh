#!/usr/bin/env bash
# arrows.sh on small trees of its own: each case is one or two files under
# core/ with one include each, and either passes or fails naming the reason.
#   tests/structure/arrows_test.sh
set -euo pipefail
arrows=$(cd "$(dirname "$0")" && pwd)/arrows.sh

# file | the header it includes [; a second file | its header] | "ok" or what the failure says
cases=$(cat <<'TABLE'
core/host/gtk/main.cc|core/app/updater.h|ok
core/host/gtk/scheme.cc|core/host/bridge_script.h|ok
core/host/dev/devhost.cc|core/host/file_types.h|ok
core/host/cli/main.cc|core/commands/dispatch.h|ok
core/app/updater.h|core/update/updater.h|ok
core/commands/table.cc|core/fs/list_dir.h|ok
core/fs/list_dir.cc|core/platform/dir.h|ok
core/host/dev/main.cc|core/host/gtk/window_host.h|one host never includes another
core/host/gtk/web_view.cc|core/host/dev/devhost.h|one host never includes another
core/app/main.cc|core/host/gtk/window_host.h|core/app sits below core/host/gtk
core/app/assets.cc|core/host/bridge_script.h|core/app sits below core/host
core/host/bridge_script.cc|core/host/gtk/scheme.h|core/host sits below core/host/gtk
core/commands/table.cc|core/app/identity.h|core/commands sits below core/app
core/fs/list_dir.cc|core/app/identity.h|a feature never includes
core/fs/list_dir.cc|core/commands/reply.h|a feature never includes
core/search/search.cc|core/host/bridge_script.h|a feature never includes
core/platform/dir.cc|core/fs/entry.h|core/platform sits below core/fs
core/text/json.cc|core/platform/error.h|core/text sits below core/platform
core/fs/a.cc|core/search/a.h; core/search/b.cc|core/fs/b.h|include each other
core/fs/a.cc|core/search/a.h; core/search/b.cc|core/projects/b.h|ok
TABLE
)

failed=0
while IFS= read -r row; do
  expected=${row##*|}
  files=${row%|*}
  tree=$(mktemp -d)
  IFS=';' read -ra pairs <<<"$files"
  for pair in "${pairs[@]}"; do
    pair=${pair# }
    file=${pair%%|*}
    mkdir -p "$tree/$(dirname "$file")"
    printf '#include "%s"\n' "${pair#*|}" >>"$tree/$file"
  done
  if output=$(bash "$arrows" "$tree" 2>&1); then status=ok; else status=failed; fi
  rm -rf "$tree"
  if [ "$expected" = ok ]; then
    [ "$status" = ok ] || { echo "expected to pass: $files"; echo "$output"; failed=$((failed + 1)); }
  elif [ "$status" = ok ] || [[ "$output" != *"$expected"* ]]; then
    echo "expected a failure saying \"$expected\": $files"
    echo "$output"
    failed=$((failed + 1))
  fi
done <<<"$cases"

if [ "$failed" -gt 0 ]; then
  echo "$failed case(s) of the include rules went wrong"
  exit 1
fi
echo "the include rules hold on every case"
