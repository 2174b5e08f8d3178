# Shared by the command-line benchmarks: a Release build with the benchmarks, and timing helpers.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/bootstrap" --bench
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPL_BUILD_BENCH=ON \
  -DPL_BUILD_GUI=OFF -DPL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target plainledger-cli make_books >/dev/null
cli="$build/src/cli/plainledger-cli"
make_books="$build/bench/make_books"

# seconds COMMAND...: wall time of one run, output discarded.
seconds() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f\n", b - a}'
}

# median RUNS COMMAND...: the median wall time of RUNS runs.
median() {
  local runs=$1
  shift
  for _ in $(seq "$runs"); do seconds "$@"; done | sort -n | awk '{a[NR]=$1} END {printf "%.3f\n", a[int((NR+1)/2)]}'
}
