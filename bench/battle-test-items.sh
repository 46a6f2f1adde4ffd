#!/bin/sh
# The battle test's start, headless, on copies of the fixture "bigbattle" whose database holds
# N items (its own two, then potions up to id N): the start puts every item that serves in battle
# into the inventory, one item at a time, after the 20 frames the program waits at its start.
# The CPU milliseconds of a run of 30 frames (start-up, database, the battle's set-up and its
# first frames), the median over RUNS, the games in turn; then what N items add to the run of
# the first count given.
# usage: bench/battle-test-items.sh [BUILD_DIR] [RUNS] [N...]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-9}
[ $# -gt 2 ] && shift 2 || set -- 100 5000 20000 60000
replay="$build/tools/molven-replay"
data="$build/tools/molven-data"
game="$build/fixtures/bigbattle"
[ -x "$replay" ] && [ -d "$game" ] || { echo "no $replay or $game: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$data" dump "$game/MOLVEN.qdb" > "$work/db.json"
for n in "$@"; do
  mkdir "$work/$n"
  cp -R "$game/." "$work/$n"
  awk -v n="$n" '{ print }
    /^  "DBItem": \[$/ {
      for (id = 3; id <= n; ++id)
        printf "    {\"ID\": %d, \"Name\": \"Potion\", \"Kind\": \"06\", \"HPAmount\": 50},\n", id
    }' "$work/db.json" > "$work/$n.json"
  "$data" build "$work/$n.json" "$work/$n/MOLVEN.qdb" > /dev/null
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for i in $(seq "$runs"); do
  for n in "$@"; do
    "$replay" "$work/$n" --fast --frames 30 --stats -- BattleTest "" Window 1 0 0 0 |
      sed -n 's/^cpu ms per frame //p' | awk '{ printf "%.3f\n", $1 * 30 }' >> "$work/ms-$n"
  done
done
base=$(median < "$work/ms-$1")
for n in "$@"; do
  echo "$n $(median < "$work/ms-$n") $base" |
    awk -v r="$runs" '{ printf "battle test with %d items: %.2f CPU ms for 30 frames, %.2f more than with the first count (median of %d)\n", $1, $2, $2 - $3, r }'
done
