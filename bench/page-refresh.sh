#!/bin/sh
# The field frame when scripts change variables every frame while many events have pages that
# depend on a switch, headless: the event-scale maps (100x100, 200 and 2,000 events, one in ten
# a parallel script adding to a variable every frame) whose random walkers (six in ten) have a
# second page shown while switch 2 is on. Each change of a variable makes the map's events look
# for their pages again. CPU milliseconds per field frame, drawing every frame, the median over
# RUNS of the difference between a run of 400 and one of 2800 frames after New Game; then their
# ratio.
# usage: bench/page-refresh.sh [BUILD_DIR] [RUNS]
set -eu
. "$(dirname "$0")/field-games.sh"
for n in 200 2000; do
  sh "$sources/crowd-map.sh" 100 100 "$n" 50 50 scale |
    awk '{ print }
      /^    move random$/ {
        print "    layer same"; print "  page"; print "    sprite People 7"; print "    when-switch 2"
        print "    move random"
      }' > "$work/$n.txt"
  field_game "$n" crowd "$work/$n.txt" 50 50
done
field_frames 200 2000
echo "$(field_ms 200) $(field_ms 2000)" | awk -v r="$runs" '{ printf "page refresh: 200 events %.4f, 2000 events %.4f CPU ms per field frame, ratio %.1f (median of %d)\n", $1, $2, $2 / $1, r }'
