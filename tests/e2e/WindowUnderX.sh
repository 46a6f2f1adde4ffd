#!/bin/sh
# The player in a real window on a virtual X display: with "Window" it opens a 640x480 client
# area captioned with the game title; F5 switches it to 320x240 and back; F4 and Alt+Enter switch
# full screen and back; Alt+F4 closes the window (through the window manager) and the program
# ends with status 0; without "Window" it starts full screen; each board pixel shows as a 2x2
# block of its colour.
# usage: WindowUnderX.sh PATH_TO_MOLVEN PATH_TO_PRESENT_PROBE
set -eu
player=$1
probe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game="$work/game"
mkdir "$game"
# A whole game, so that whatever the keys start at the title, no error box holds the window.
cp -R "$(dirname "$player")/fixtures/basic/." "$game"
printf '[MOLVEN]\nFullPackageFlag=1\nGameTitle=Window Probe\n' > "$game/MOLVEN.ini"
export MOLVEN_GAME_DIR="$game" PLAYER="$player" PROBE="$probe" WORK="$work"
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -eu -c '
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
  # In the sanitizer build: the X, D-Bus and GL libraries keep allocations until the process ends.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  # A window manager, so that full screen is granted as on a desktop.
  openbox >/dev/null 2>&1 &
  manager=$!
  sleep 0.5
  find_window() {
    for i in $(seq 100); do
      window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
      [ -n "$window" ] && return 0
      sleep 0.1
    done
    echo "no window captioned $1"
    return 1
  }
  geometry() { xdotool getwindowgeometry "$window" | sed -n "s/.*Geometry: //p"; }
  size() { sleep 0.5; geometry; }
  # A key that changes the mode: wait (up to 10 s on a busy machine) until the window has taken
  # another size, then until it holds it.
  press() {
    before=$(geometry)
    xdotool key --window "$window" "$1"
    for i in $(seq 100); do
      [ "$(geometry)" != "$before" ] && break
      sleep 0.1
    done
    settled=$(geometry)
    for i in $(seq 20); do
      sleep 0.25
      now=$(geometry)
      [ "$now" = "$settled" ] && break
      settled=$now
    done
    echo "$settled"
  }

  "$PLAYER" "" "" Window &
  pid=$!
  find_window "Window Probe"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sizes="$(size) $(press F5) $(press F5) $(press F4) $(press F4) $(press alt+Return) $(press alt+Return)"
  echo "sizes: $sizes"
  [ "$sizes" = "640x480 320x240 640x480 1024x768 640x480 1024x768 640x480" ]
  xdotool key --window "$window" alt+F4
  status=0
  wait $pid || status=$?
  echo "status after Alt+F4: $status"
  [ $status = 0 ]

  # Without "Window" the player starts full screen.
  "$PLAYER" &
  pid=$!
  find_window "Window Probe"
  full=$(size)
  xdotool windowclose "$window" 2>/dev/null || kill $pid
  wait $pid || true
  echo "started without Window: $full"
  [ "$full" = 1024x768 ]
  kill $manager
  wait $manager || true

  "$PROBE" "$WORK/expected.png" &
  pid=$!
  find_window "Present Probe"
  sleep 0.5
  # The renderer draws with OpenGL, which the window itself cannot be read from: take the screen.
  position=$(xdotool getwindowgeometry "$window" | sed -n "s/.*Position: \([0-9]*\),\([0-9]*\).*/+\1+\2/p")
  import -window root "$WORK/screen.png"
  convert "$WORK/screen.png" -crop "640x480$position" +repage "$WORK/shown.png"
  xdotool windowclose "$window" 2>/dev/null || kill $pid
  wait $pid || true
  # The 5- and 6-bit channels may widen to 8 bits with a rounding of their own (1 level).
  differing=$(compare -metric AE -fuzz 1% "$WORK/expected.png" "$WORK/shown.png" null: 2>&1 || true)
  echo "pixels differing from 2x2 blocks of the board: $differing"
  [ "$differing" = 0 ]
'
