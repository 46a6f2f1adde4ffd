#!/bin/sh
# The field at its busiest (the fixture "busy": water and terrain autotiles over the whole view,
# both layers, a hundred people, rain, twenty pictures, two of them turning, and a message),
# headless: CPU milliseconds per frame while it runs, the median over RUNS of the difference
# between a run of 400 and one of 2800 frames after New Game. Drawing every frame, as a display
# that keeps up does. The fixture's people stand while its crier's message waits; here the crier
# first lets events move during messages, so the crowd walks. Measured twice, in turn: walking,
# and walking while a screen tint of a minute is under way (every sprite's colours change every
# frame).
# usage: bench/busy-field.sh [BUILD_DIR] [RUNS]
set -eu
. "$(dirname "$0")/field-games.sh"
busy_game walking
busy_game tinting "      11030 40 60 160 60 600 0"
field_frames walking tinting
echo "busy field: $(field_ms walking) CPU ms per frame walking," \
  "$(field_ms tinting) with a screen tint under way (median of $runs)"
