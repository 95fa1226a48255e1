# The real savedit, driven in tmux. Each test sources this file with two
# arguments, the savedit binary and the make_demo_saves tool:
#
#   . "$(dirname "$0")/e2e_lib.sh" "$@"
#
# It makes a private directory with a demo game directory in it and a tmux
# server of its own on a socket there; e2e_start runs savedit under a small
# sh wrapper in a detached 80x25 session. The wrapper records the terminal's
# settings before and after (stty -g, stty -a) and savedit's exit status in
# files, so that a test can tell the terminal was put back. The server and the
# directory are removed on every way out.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 <savedit> <make_demo_saves>" >&2
  exit 2
fi
SAVEDIT=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
MAKE_DEMO_SAVES=$2
command -v tmux >/dev/null 2>&1 || { echo "e2e: tmux is needed" >&2; exit 1; }

E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/savedit-e2e.XXXXXX")
E2E_DIR=$(cd "$E2E_DIR" && pwd -P)
GAME_DIR=$E2E_DIR/game
SESSION=savedit
E2E_TIMEOUT=${E2E_TIMEOUT:-10}

e2e_tmux() { tmux -S "$E2E_DIR/tmux.sock" -f /dev/null "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

"$MAKE_DEMO_SAVES" "$GAME_DIR" >/dev/null
[ -d "$GAME_DIR/SAVEGAME" ] || { echo "e2e: make_demo_saves wrote no SAVEGAME" >&2; exit 1; }

# Starts savedit in the game directory under the wrapper.
e2e_start() {
  cat >"$E2E_DIR/wrapper.sh" <<WRAPPER
stty -g >"$E2E_DIR/stty-before"
echo SHELL-BEFORE-SAVEDIT
sh -c 'echo \$\$ >"\$1"; exec "\$2"' sh "$E2E_DIR/savedit.pid" "$SAVEDIT"
status=\$?
stty -g >"$E2E_DIR/stty-after"
stty -a >"$E2E_DIR/stty-all"
echo "savedit ended with \$status"
echo \$status >"$E2E_DIR/status"
exec sleep 600
WRAPPER
  LC_ALL=C.UTF-8 e2e_tmux new-session -d -s "$SESSION" -x 80 -y 25 -c "$GAME_DIR" \
    "sh $E2E_DIR/wrapper.sh"
}

# The screen as text (e2e_screen -e: with its colour codes).
e2e_screen() { e2e_tmux capture-pane -p "$@" -t "$SESSION"; }
e2e_row() { e2e_screen | sed -n "${1}p"; }

e2e_fail() {
  echo "e2e: FAILED: $*" >&2
  echo "---- screen ----" >&2
  e2e_screen >&2 || true
  echo "----------------" >&2
  exit 1
}

# Types keys by their tmux names: Up, Down, Enter, Escape, or text with -l.
e2e_keys() { e2e_tmux send-keys -t "$SESSION" "$@"; }

# Waits until one of the texts is on the screen; E2E_FOUND tells which (1, 2..).
# With E2E_COLOURS=-e the screen is read with its colour codes.
e2e_wait_for_any() {
  tries=$((E2E_TIMEOUT * 20))
  while [ "$tries" -gt 0 ]; do
    screen=$(e2e_screen ${E2E_COLOURS:-} 2>/dev/null || true)
    E2E_FOUND=1
    for text in "$@"; do
      case $screen in *"$text"*) return 0 ;; esac
      E2E_FOUND=$((E2E_FOUND + 1))
    done
    sleep 0.05
    tries=$((tries - 1))
  done
  e2e_fail "waited ${E2E_TIMEOUT}s for: $*"
}

e2e_wait_for() { e2e_wait_for_any "$1"; }

# Waits until the text is shown in the highlight colours, light cyan on black.
e2e_wait_highlighted() {
  E2E_COLOURS=-e
  e2e_wait_for "$(printf '\033[96m')$1"
  E2E_COLOURS=
}

# Waits until the text is gone from the screen.
e2e_wait_gone() {
  tries=$((E2E_TIMEOUT * 20))
  while [ "$tries" -gt 0 ]; do
    case $(e2e_screen) in *"$1"*) ;; *) return 0 ;; esac
    sleep 0.05
    tries=$((tries - 1))
  done
  e2e_fail "waited ${E2E_TIMEOUT}s for this to go: $1"
}

e2e_wait_file() {
  tries=$((E2E_TIMEOUT * 20))
  while [ ! -s "$1" ]; do
    [ "$tries" -gt 0 ] || e2e_fail "waited ${E2E_TIMEOUT}s for the file $1"
    sleep 0.05
    tries=$((tries - 1))
  done
}

e2e_expect_row() {
  row=$(e2e_row "$1")
  case $row in *"$2"*) ;; *) e2e_fail "row $1 should hold '$2' but is '$row'" ;; esac
}

e2e_savedit_pid() {
  e2e_wait_file "$E2E_DIR/savedit.pid"
  cat "$E2E_DIR/savedit.pid"
}

e2e_chooser_text="Use up, down, right, or left arrows to hilite file."
e2e_menu_text="Use up or down arrow to make selection and press <enter>."
e2e_bad_structure="File does not have correct structure."

# The names the chooser lists, in its order: regular files, sorted by bytes.
e2e_save_names() {
  find "$GAME_DIR/SAVEGAME" -maxdepth 1 -type f ! -name '.*' | sed 's|.*/||' | LC_ALL=C sort
}

# In the chooser, moves the highlight from the first name to entry n and
# presses Enter.
e2e_choose_entry() {
  e2e_wait_for "$e2e_chooser_text"
  downs=1
  while [ "$downs" -lt "$1" ]; do
    e2e_keys Down
    downs=$((downs + 1))
  done
  e2e_keys Enter
}

# From the chooser, opens the first save in the list that passes the
# structure check; E2E_SAVE_ENTRY and E2E_SAVE_NAME tell which it is.
e2e_open_good_save() {
  count=$(e2e_save_names | wc -l)
  entry=1
  while [ "$entry" -le "$count" ]; do
    E2E_SAVE_ENTRY=$entry
    E2E_SAVE_NAME=$(e2e_save_names | sed -n "${entry}p")
    e2e_choose_entry "$entry"
    e2e_wait_for_any "$e2e_menu_text" "$e2e_bad_structure"
    [ "$E2E_FOUND" = 1 ] && return 0
    e2e_keys Enter
    e2e_wait_gone "$e2e_bad_structure"
    entry=$((entry + 1))
  done
  e2e_fail "no demo save passed the structure check"
}

# After savedit has ended: the shell's screen is back, the exit status is the
# one expected, and the terminal's settings are what they were.
e2e_expect_terminal_put_back() {
  e2e_wait_file "$E2E_DIR/status"
  [ "$(cat "$E2E_DIR/status")" = "$1" ] ||
    e2e_fail "savedit ended with $(cat "$E2E_DIR/status"), not $1"
  e2e_wait_for "savedit ended with $1"
  case $(e2e_screen) in
    *SHELL-BEFORE-SAVEDIT*) ;;
    *) e2e_fail "the shell's screen did not come back" ;;
  esac
  cmp -s "$E2E_DIR/stty-before" "$E2E_DIR/stty-after" ||
    e2e_fail "the terminal's settings changed: $(cat "$E2E_DIR/stty-all")"
  for flag in echo icanon isig icrnl; do
    tr ' ;' '\n\n' <"$E2E_DIR/stty-all" | grep -qx -- "$flag" ||
      e2e_fail "stty shows no $flag: $(cat "$E2E_DIR/stty-all")"
  done
}
