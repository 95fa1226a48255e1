#!/bin/sh
# take_screenshots.sh <savedit> <make_demo_saves> <output directory>
#
# Runs the real savedit in a detached 80x25 tmux session on the demo saves,
# walks through the chooser, the main menu and every editor, and writes each
# screen as an SVG (tools/capture_to_svg) into the output directory. Nothing is
# saved: every editor is left with ESC or "N".
#
# The demo game directory has a fixed path, so that the file names on the
# screens, and so the pictures, are the same on every run.
set -eu

if [ $# -ne 3 ]; then
  echo "usage: $0 <savedit> <make_demo_saves> <output directory>" >&2
  exit 2
fi
SAVEDIT=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
MAKE_DEMO_SAVES=$2
OUTPUT=$3
TO_SVG=$(dirname "$0")/capture_to_svg
GAME=${SCREENSHOT_GAME:-/tmp/savedit-screenshots/game}
SOCKET=$(mktemp -u "${TMPDIR:-/tmp}/savedit-screenshots.XXXXXX")

shot_tmux() { tmux -S "$SOCKET" -f /dev/null "$@"; }
trap 'shot_tmux kill-server >/dev/null 2>&1 || true; rm -f "$SOCKET"' EXIT
trap 'exit 1' INT TERM HUP

rm -rf "$GAME"
"$MAKE_DEMO_SAVES" "$GAME" >/dev/null
mkdir -p "$OUTPUT"

keys() { shot_tmux send-keys -t shot "$@"; }

# Waits up to ten seconds for the text to be on the screen.
wait_for() {
  tries=200
  until shot_tmux capture-pane -p -t shot | grep -qF -- "$1"; do
    tries=$((tries - 1))
    if [ "$tries" -le 0 ]; then
      echo "screenshots: waited in vain for: $1" >&2
      shot_tmux capture-pane -p -t shot >&2
      exit 1
    fi
    sleep 0.05
  done
}

# Waits for the text, lets the screen settle, and writes it as <name>.svg.
shot() {
  wait_for "$2"
  sleep 0.3
  shot_tmux capture-pane -p -e -t shot | "$TO_SVG" >"$OUTPUT/$1.svg"
  echo "wrote $OUTPUT/$1.svg"
}

# Opens entry n of the main menu; the highlight stays where the last one was.
highlighted=1
menu_entry() {
  while [ "$highlighted" -lt "$1" ]; do
    keys Down
    highlighted=$((highlighted + 1))
  done
  keys Enter
}

menu_text="Use up or down arrow to make selection and press <enter>."

LC_ALL=C.UTF-8 shot_tmux new-session -d -s shot -x 80 -y 25 -c "$GAME" "$SAVEDIT; sleep 600"

shot chooser "Use up, down, right, or left arrows to hilite file."
keys Enter
shot menu "$menu_text"

menu_entry 1
shot map_reveal "Do you want to make the map visible? (Y/N)"
keys N
wait_for "$menu_text"

menu_entry 2
shot cities "Editing - Life"
keys Escape
wait_for "$menu_text"

menu_entry 3
shot resources "Use up or down arrows to select field."
keys Escape
wait_for "$menu_text"

menu_entry 4
wait_for "Enter character name"
keys -l Seraphine
shot character_name "Seraphine"
keys Enter
shot unit "Use up, down, right, and left arrorws to select fields."
keys Escape
wait_for "$menu_text"

# Thalia carries the Bow of Quall, 22nd in the list: the second column, tenth row.
menu_entry 5
wait_for "Enter character name"
keys -l Thalia
keys Enter
wait_for "Press <Enter> to select or <ESC> to exit."
keys Right Down Down Down Down Down Down Down Down Down
shot artifacts "Press <Enter> to select or <ESC> to exit."
keys Enter
shot artifact_found "found!"
keys Escape
wait_for "$menu_text"

menu_entry 6
shot spells "Press 'S' to save and 'X' to exit"
keys X
wait_for "$menu_text"

keys Escape
wait_for "Use up, down, right, or left arrows to hilite file."
keys Escape
