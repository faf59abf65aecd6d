#!/usr/bin/env bash
# Pictures of the configurator's windows for the user guide, taken from the built program under a
# virtual X server: a first project from "New Configuration" to a finished update against the
# simulated converter on the loopback address. Run it after a build whenever a window changes.
#
#   scripts/screenshots.sh [OUT_DIR [LANGUAGE...]]
#
# OUT_DIR defaults to docs/images; LANGUAGE to English. For another language the pictures go to
# OUT_DIR/<LANGUAGE>/. Needs Xvfb, xauth, ImageMagick and xdotool (installed when missing).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KOLVANE_BUILD_DIR:-$ROOT/build}"
OUT="$(realpath -m "${1:-$ROOT/docs/images}")"
shift || true
LANGS=("$@")
[ ${#LANGS[@]} -gt 0 ] || LANGS=(English)

if [ -z "${KV_SHOTS_DISPLAY:-}" ]; then
  missing=()
  for p in xvfb xauth imagemagick xdotool; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  [ -x "$BUILD/workspace/kolvane" ] || { echo "Build first: ./scripts/setup.sh" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1280x800x24" env KV_SHOTS_DISPLAY=1 "$0" "$OUT" "${LANGS[@]}"
fi

ADDRESS=127.0.0.77
PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# Visible top-level windows, one id a line.
windows() { xdotool search --onlyvisible --name '.' 2>/dev/null || true; }
# Waits until a visible window appears that was not in "$1" and prints its id.
new_window() {
  local before="$1" id
  for _ in $(seq 1 100); do
    for id in $(windows); do
      grep -qx "$id" <<<"$before" || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  echo "no new window appeared" >&2
  return 1
}
# Waits until window $1 is gone.
gone() { for _ in $(seq 1 300); do windows | grep -qx "$1" || return 0; sleep 0.1; done; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }  # sets X Y WIDTH HEIGHT
# Clicks at x,y inside window $1; negative values count from the right or bottom edge.
click() {
  geometry "$1"
  local x=$2 y=$3
  [ "$x" -lt 0 ] && x=$((WIDTH + x))
  [ "$y" -lt 0 ] && y=$((HEIGHT + y))
  xdotool mousemove $((X + x)) $((Y + y)) click 1
  xdotool mousemove 0 0  # no hint window over the next picture
  sleep 0.3
}
shot() { sleep 0.4; import -window "$1" "$DIR/$2.png"; echo "  $2.png"; }
# The message box that a click opened: its picture, then Enter closes it.
box() {
  local id
  id=$(new_window "$1") || return 0
  shot "$id" "$2"
  xdotool key Return
  gone "$id"
}

for LANG_NAME in "${LANGS[@]}"; do
  DIR="$OUT"; [ "$LANG_NAME" = English ] || DIR="$OUT/$LANG_NAME"
  mkdir -p "$DIR"
  echo "$LANG_NAME -> $DIR"
  WS="$(mktemp -d)"
  cp -r "$BUILD/workspace/." "$WS/"
  rm -rf "$WS/PROJECTS" "$WS/Kolvane.xml"
  mkdir -p "$WS/MASTER"
  head -c 50000 /dev/zero | tr '\0' '\125' >"$WS/MASTER/Sim52807.sim"  # a stand-in firmware
  cat >"$WS/Kolvane.xml" <<EOF
<Conf_Settings><lastproj><projectname></projectname></lastproj><lastipadd><ipaddress>$ADDRESS</ipaddress></lastipadd><lastlang><language>$LANG_NAME</language></lastlang></Conf_Settings>
EOF
  # The simulated converter answers a little slowly, so that the progress can be seen.
  "$WS/converter-sim" --address "$ADDRESS" --delay-share 1 --delay-ms 15 >"$WS/sim.log" 2>&1 &
  PIDS+=($!)
  "$WS/kolvane" >"$WS/kolvane.log" 2>&1 &
  PIDS+=($!)
  MAIN=$(new_window "")
  sleep 1
  shot "$MAIN" 01-main

  # Step 1: a new project.
  before=$(windows); click "$MAIN" 165 130; NEW=$(new_window "$before")
  click "$NEW" 160 105
  xdotool type --delay 20 "Demo Plant"
  shot "$NEW" 02-new-configuration
  click "$NEW" 140 -20
  gone "$NEW"
  shot "$MAIN" 03-main-with-project

  # Step 2: the communication parameters. A new project has no NTP poll time yet: OK names the
  # field and puts the keyboard there.
  before=$(windows); click "$MAIN" 165 174; PAR=$(new_window "$before")
  shot "$PAR" 04-set-communication
  before=$(windows); click "$PAR" -180 -20
  box "$before" 05-parameter-check
  xdotool type --delay 20 "3600"
  click "$PAR" -180 -20
  gone "$PAR"

  # Step 3: MQTT topics.
  before=$(windows); click "$MAIN" 165 218; TOP=$(new_window "$before")
  shot "$TOP" 06-mqtt-set-topic
  click "$TOP" -180 -20; gone "$TOP"

  # Step 4: one J1939 frame to receive (Data Page, PGN, Source Address), with a PGN that is
  # out of range first: the check names the cell and puts the keyboard there.
  before=$(windows); click "$MAIN" 165 262; REC=$(new_window "$before")
  click "$REC" 90 108
  xdotool type --delay 20 "0"; xdotool key Tab; xdotool type --delay 20 "99999"; xdotool key Tab
  xdotool type --delay 20 "0"; xdotool key Tab
  before=$(windows); click "$REC" -180 -20
  box "$before" 07-receive-check
  xdotool type --delay 20 "65226"; xdotool key Tab
  shot "$REC" 08-receive-frames
  click "$REC" -180 -20; gone "$REC"

  # Step 5: J1939 frames to send.
  before=$(windows); click "$MAIN" 165 306; SND=$(new_window "$before")
  shot "$SND" 09-send-frames
  click "$SND" -180 -20; gone "$SND"

  # Step 6: compile and update the simulated converter.
  before=$(windows); click "$MAIN" 165 350; UPD=$(new_window "$before")
  shot "$UPD" 10-update-device
  before=$(windows); click "$UPD" -220 -20
  # First what the update changes (on a first update: nothing to compare with); Yes goes on.
  QUESTION=$(new_window "$before")
  shot "$QUESTION" 10b-update-question
  xdotool key shift+Tab space
  gone "$QUESTION"
  PROG=$(new_window "$before")
  sleep 1.5
  shot "$PROG" 11-update-progress
  gone "$PROG"
  box "$(printf '%s\n' "$MAIN" "$UPD")" 12-update-complete
  xdotool key Escape; gone "$UPD"

  cleanup; PIDS=()
  rm -rf "$WS"
done
