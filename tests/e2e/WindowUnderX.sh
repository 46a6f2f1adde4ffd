#!/bin/sh
# The player in a real window on a virtual X display: with "Window" it opens a 640x480 client
# area captioned with the game title, and F5 switches it to 320x240 and back.
# usage: WindowUnderX.sh PATH_TO_MOLVEN
set -eu
player=$1
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
printf '[MOLVEN]\nFullPackageFlag=1\nGameTitle=Window Probe\n' > "$game/MOLVEN.ini"
tool="$(dirname "$player")/tools/molven-data"
echo '{"kind": "database"}' > "$game/db.json"
echo '{"kind": "maptree"}' > "$game/tree.json"
"$tool" build "$game/db.json" "$game/MOLVEN.qdb"
"$tool" build "$game/tree.json" "$game/MOLVEN.qmt"
export MOLVEN_GAME_DIR="$game" PLAYER="$player"
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -eu -c '
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$PLAYER" "" "" Window &
  pid=$!
  window=""
  for i in $(seq 100); do
    window=$(xdotool search --name "^Window Probe$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window captioned Window Probe"; kill $pid; exit 1; }
  size() { sleep 0.5; xdotool getwindowgeometry "$window" | sed -n "s/.*Geometry: //p"; }
  first=$(size)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --window "$window" F5
  second=$(size)
  xdotool key --window "$window" F5
  third=$(size)
  xdotool windowclose "$window" 2>/dev/null || kill $pid
  wait $pid || true
  echo "sizes: $first $second $third"
  [ "$first" = 640x480 ] && [ "$second" = 320x240 ] && [ "$third" = 640x480 ]
'
