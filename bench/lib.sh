# Shared helpers for the benchmark scripts: where the trees live, how the
# programs are found, and a median of wall times. Source it; do not run it.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_DATA=${QUARN_BENCH_DIR:-/tmp/quarn-bench}
MKTREE=${QUARN_MKTREE:-$ROOT/../shared/bench/mktree.py}
QUARN_CMD=${QUARN_CMD:-$ROOT/build/quarn-cmd}
RUNS=${RUNS:-7}

need_quarn_cmd() {
  if [ ! -x "$QUARN_CMD" ]; then
    echo "Build the release programs first: ./dev build" >&2
    exit 1
  fi
}

# need_devhost: the release dev host the page benchmarks drive; sets BUILD_DIR.
need_devhost() {
  BUILD_DIR=${QUARN_BUILD_DIR:-$ROOT/build}
  if [ ! -x "$BUILD_DIR/quarn-devhost" ]; then
    echo "Build the release dev host first: cmake --build build --target quarn-devhost" >&2
    exit 1
  fi
}

# make_tree KIND [mktree options...]: makes BENCH_DATA/KIND unless it is there.
make_tree() {
  local kind=$1; shift
  [ -d "$BENCH_DATA/$kind" ] && return
  if [ ! -f "$MKTREE" ]; then
    echo "The tree generator is missing: $MKTREE (set QUARN_MKTREE)" >&2
    exit 1
  fi
  python3 "$MKTREE" "$BENCH_DATA" --kinds "$kind" "$@" >&2
}

# median_ms COMMAND...: runs it once to warm up, then RUNS times; prints the
# median wall time in milliseconds.
median_ms() {
  "$@" >/dev/null 2>&1
  local times=() start end
  for _ in $(seq "$RUNS"); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# median N...: the middle of the numbers given (the upper one of an even count).
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# need_bench_build: the test build without sanitizers (automation, quarn-probe)
# the benches of the real window drive; exports QUARN_BUILD_DIR for them.
need_bench_build() {
  export QUARN_BUILD_DIR=${QUARN_BUILD_DIR:-$ROOT/build-bench}
  if [ ! -x "$QUARN_BUILD_DIR/quarn-probe" ]; then
    echo "Build the bench build first: cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo" \
      "-DQUARN_TEST_BUILD=ON -DQUARN_SANITIZE=OFF && cmake --build build-bench --target quarn quarn-probe" >&2
    exit 1
  fi
}

# goal QUIET BUSY: the ratio a bench aims at, by whether a core is kept busy.
goal() { if [ -n "$BUSY_PID" ]; then echo "$2"; else echo "$1"; fi; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# With BUSY=1 a spinning `yes` keeps one core busy beside the run, as a
# user's other work would; it is ended by its process id when the bench
# exits. Call load_note after it: the line says how loaded the machine was.
# The benches written for Node read QUARN_BUSY_PID for the same line.
BUSY_PID=
start_busy_core() {
  [ "${BUSY:-0}" = 1 ] || return 0
  yes >/dev/null &
  BUSY_PID=$!
  export QUARN_BUSY_PID=$BUSY_PID
  trap stop_busy_core EXIT
}
stop_busy_core() {
  [ -n "$BUSY_PID" ] && kill "$BUSY_PID" 2>/dev/null && wait "$BUSY_PID" 2>/dev/null
  BUSY_PID=
  return 0
}
load_note() {
  local what=quiet
  [ -n "$BUSY_PID" ] && what="one core busy (yes, pid $BUSY_PID)"
  echo "  machine: $what; load average $(cut -d' ' -f1-3 /proc/loadavg)"
}
