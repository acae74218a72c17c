#!/usr/bin/env bash
# Every speed goal's bench, one after another: first on a quiet machine,
# then with one core kept busy (BUSY=1), each bench printing its figures
# beside the peer it is measured against in the same run. Needs the release
# build (./dev build) and, for the bridge, the bench build bench/bridge/run.sh
# makes. Run it with nothing else busy; it takes about half an hour.
#   bench/goals.sh               both passes
#   PASSES=quiet bench/goals.sh  one of them (quiet or busy)
set -uo pipefail
cd "$(dirname "$0")"
BENCHES=(list_dir folder_size search project_info start page bridge window)
status=0
echo "commit $(git -C .. rev-parse --short HEAD), $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
for pass in ${PASSES:-quiet busy}; do
  for bench in "${BENCHES[@]}"; do
    echo
    echo "=== $bench ($pass)"
    if [ "$pass" = busy ]; then
      BUSY=1 "./$bench/run.sh" || status=1
    else
      BUSY=0 "./$bench/run.sh" || status=1
    fi
  done
done
exit "$status"
