#!/bin/sh
# Start-up to the first presented frame on the demo, headless: the median over RUNS of the
# program's own figure (from main to the first frame) and of the whole process's wall time for
# one frame (loading the libraries and ending included).
# usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-9}
replay="$build/tools/molven-replay"
[ -x "$replay" ] || { echo "no $replay: build first" >&2; exit 2; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
first=$(for i in $(seq "$runs"); do
  "$replay" "$build/demo" --frames 1 --fast --stats | sed -n 's/^ms from start to the first frame //p'
done | median)
whole=$(for i in $(seq "$runs"); do
  /usr/bin/time -f %e "$replay" "$build/demo" --frames 1 --fast 2>&1 >/dev/null | tail -n 1
done | median)
echo "first frame after $first ms from main; one-frame run $whole s wall (median of $runs)"
