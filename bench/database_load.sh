#!/bin/sh
# database_load.sh [N] [RUNS]: open + load of a database file of N transactions (default 1M), each
# run in a fresh process, against a bare sequential read of the same file in a fresh process.
# Prints the median of each and their ratio. Needs the bench build (see README.md).
set -eu
N=${1:-1000000}
RUNS=${2:-11}
BUILD=${PL_BENCH_BUILD:-build/bench}
DIR=${PL_BENCH_DIR:-/tmp/plb}
FILE="$DIR/books_$N.zubdb"
mkdir -p "$DIR"
[ -f "$FILE" ] || "$BUILD/bench/make_books" "$N" "$FILE"
cat "$FILE" >/dev/null # in the page cache, like a file the program used a moment ago

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

load=""
bare=""
i=0
while [ "$i" -lt "$RUNS" ]; do
    load="$load $("$BUILD/bench/bench_database_memory" "$FILE" | sed -n 's/.*load \([0-9.]*\) s.*/\1/p')"
    bare="$bare $("$BUILD/bench/bench_database_bare_read" "$FILE" | sed -n 's/.* in \([0-9.]*\) s.*/\1/p')"
    i=$((i + 1))
done
ml=$(echo "$load" | tr ' ' '\n' | grep . | median)
mb=$(echo "$bare" | tr ' ' '\n' | grep . | median)
echo "open + load, $N transactions: median $ml s over $RUNS fresh processes"
echo "bare sequential read:        median $mb s"
awk -v l="$ml" -v b="$mb" 'BEGIN { printf "ratio %.1f\n", l / b }'
