#!/bin/sh
# The load list with a big save in it, headless: the fixture "basic" with a save in each of the
# 15 slots, opened from the title's Continue (the title and the list read every slot's summary).
# Slot 1 holds a save of SIZE_MB megabytes (512 by default; the bulk is a chunk the reader
# skips), the others small ones. The whole run's wall time and peak memory, the median over
# RUNS, against the same run with slot 1 small too.
# usage: bench/slot-list.sh [BUILD_DIR] [RUNS] [SIZE_MB]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
size_mb=${3:-512}
replay="$build/tools/molven-replay"
[ -x "$replay" ] && [ -d "$build/fixtures/basic" ] || { echo "no $replay or fixture basic: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/small" "$work/big"
cp -R "$build/fixtures/basic/." "$work/small"
# Continue on the title (up at frame 80 in test play), then the list.
printf '80 DOWN down\n82 DOWN up\n90 RETURN tap\n' > "$work/keys"
"$replay" "$work/small" --fast --frames 2 --save "1:$work/save.qsd" -- TestPlay "" Window
for slot in $(seq -w 1 15); do cp "$work/save.qsd" "$work/small/Save$slot.qsd"; done
cp -R "$work/small/." "$work/big"
# Chunk 115 (skipped by every reader): its id, its length as a varint of 4 groups of 7 bits and
# a last one, then the zeros.
bytes=$((size_mb * 1048576))
{
  cat "$work/save.qsd"
  printf '\163'
  for shift in 28 21 14 7; do printf "\\$(printf %o $((128 | (bytes >> shift) & 127)))"; done
  printf "\\$(printf %o $((bytes & 127)))"
  head -c "$bytes" /dev/zero
} > "$work/big/Save01.qsd"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# GAME FIELD: the median of the run's wall seconds (field 1) or peak kilobytes (field 2).
measure() {
  for i in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" "$replay" "$1" --fast --frames 130 --input "$work/keys" \
      -- TestPlay "" Window 2>&1 >/dev/null | tail -n 1
  done > "$work/times"
  awk '{ print $1 }' "$work/times" | median
  awk '{ print $2 }' "$work/times" | median
}
set -- $(measure "$work/big") $(measure "$work/small")
echo "load list with a $size_mb MB save: $1 s wall, $(($2 / 1024)) MB peak; with small saves only: $3 s, $(($4 / 1024)) MB (median of $runs)"
