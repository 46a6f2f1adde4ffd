#!/bin/sh
# The data tool building a large map from its JSON, and dumping the built map: a 100x100 map
# of 2,000 events (the crowd fixture's scale mix, as bench/event-scale.sh has it). CPU seconds
# of one build and of one dump, the median over RUNS.
# usage: bench/data-build.sh [BUILD_DIR] [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-9}
tools="$build/tools"
sources=$(cd "$(dirname "$0")/../tests/fixtures" && pwd)
[ -x "$tools/molven-data" ] || { echo "no $tools/molven-data: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The median CPU seconds of the data tool run with the arguments, its output thrown away.
cpu() {
  for i in $(seq "$runs"); do
    /usr/bin/time -f "%U %S" "$tools/molven-data" "$@" 2>&1 >/dev/null | tail -n 1 |
      awk '{ print $1 + $2 }'
  done | median
}
sh "$sources/crowd-map.sh" 100 100 2000 50 50 scale > "$work/map.txt"
"$tools/molven-maps" map "$work/map.txt" "$work/map.json"
built=$(cpu build "$work/map.json" "$work/map.qmu")
echo "data build of a map of 2000 events: $built s CPU (median of $runs)"
dumped=$(cpu dump "$work/map.qmu")
echo "data dump of a map of 2000 events: $dumped s CPU (median of $runs)"
