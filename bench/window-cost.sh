#!/bin/sh
# The real program in a real window on a virtual X display: the share of a core it takes while it
# shows the demo (an unchanged picture at 60 frames a second) and its resident size, measured
# from /proc over a window of SECONDS after it has started.
# usage: bench/window-cost.sh [BUILD_DIR] [SECONDS]
# Prints one line per renderer: the software one, the default one and the GL one.
set -eu
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
player="$build/molven"
game="$build/demo"
[ -x "$player" ] || { echo "no $player: build first" >&2; exit 2; }
[ -f "$game/MOLVEN.qdb" ] || { echo "no demo game in $game: build demo_game first" >&2; exit 2; }

measure() { # RENDERER_LABEL, with SDL_RENDER_DRIVER set or unset by the caller
  export MOLVEN_GAME_DIR="$game" PLAYER="$player" SECONDS_="$seconds" LABEL="$1"
  xvfb-run -a -s "-screen 0 1024x768x24" sh -eu -c '
    export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
    "$PLAYER" "" "" Window >/dev/null 2>&1 &
    pid=$!
    sleep 2 # start-up, the soundfont and the first frames
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    hz=$(getconf CLK_TCK)
    before=$(ticks)
    sleep "$SECONDS_"
    after=$(ticks)
    rss=$(awk "/^VmRSS/ { print \$2 }" "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v t=$((after - before)) -v hz="$hz" -v s="$SECONDS_" -v rss="$rss" -v l="$LABEL" \
      "BEGIN { printf \"%-9s cpu %5.1f %% of a core over %d s, resident %.1f MB\n\", \
               l, 100 * t / hz / s, s, rss / 1024 }"
  '
}

SDL_RENDER_DRIVER=software measure software
SDL_RENDER_DRIVER=opengl measure opengl
unset SDL_RENDER_DRIVER
measure default
