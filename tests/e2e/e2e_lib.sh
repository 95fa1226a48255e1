# The real savedit, driven in tmux. Each test sources this file with two
# arguments, the savedit binary and the make_demo_saves tool:
#
#   . "$(dirname "$0")/e2e_lib.sh" "$@"
#
# It makes a private directory with a demo game directory in it; e2e_start
# starts a tmux server of its own on a fresh socket there and runs savedit
# under a small sh wrapper in a detached 80x25 session. The wrapper records
# the terminal's settings before and after (stty -g, stty -a) and savedit's
# exit status in files, so that a test can tell the terminal was put back.
# The servers and the directory are removed on every way out. e2e_start_shell
# instead starts an interactive shell with job control, for Ctrl-Z and fg;
# e2e_stop ends a run so that another can start. A test that saves keeps a
# copy of the save first (e2e_keep_save) and names every byte it expects to
# differ (e2e_expect_changes), each at a position it asks make_demo_saves for
# (e2e_position).
#
# Two variables choose the terminal savedit runs on: E2E_TERM, tmux's
# default-terminal (tmux's own default, "screen", when unset), and E2E_LOCALE,
# the locale savedit starts in (C.UTF-8 when unset). In a locale that is not
# UTF-8 the frame is drawn in ASCII stand-ins, and e2e_expect_row expects them.
#
# A savedit.exe, the Windows build, runs under Wine (e2e_wine.sh). It shows
# paths as Windows does, Z: standing for the root of the Unix tree:
# e2e_shown_path turns a path into that form.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 <savedit> <make_demo_saves>" >&2
  exit 2
fi
SAVEDIT=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
MAKE_DEMO_SAVES=$2
command -v tmux >/dev/null 2>&1 || { echo "e2e: tmux is needed" >&2; exit 1; }
. "$(dirname "$0")/e2e_wine.sh"

E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/savedit-e2e.XXXXXX")
E2E_DIR=$(cd "$E2E_DIR" && pwd -P)
GAME_DIR=$E2E_DIR/game
SESSION=savedit
E2E_TIMEOUT=${E2E_TIMEOUT:-10}
E2E_LOCALE=${E2E_LOCALE:-C.UTF-8}

# Each start has a socket of its own: a server told to end may still hold its
# socket while it dies, and a new server on the same one would race it.
E2E_SERVERS=0
E2E_SOCKET=$E2E_DIR/tmux-0.sock
e2e_new_socket() {
  E2E_SERVERS=$((E2E_SERVERS + 1))
  E2E_SOCKET=$E2E_DIR/tmux-$E2E_SERVERS.sock
}

e2e_tmux() { tmux -S "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  for socket in "$E2E_DIR"/tmux-*.sock; do
    [ ! -S "$socket" ] || tmux -S "$socket" kill-server >/dev/null 2>&1 || true
  done
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

"$MAKE_DEMO_SAVES" "$GAME_DIR" >/dev/null
[ -d "$GAME_DIR/SAVEGAME" ] || { echo "e2e: make_demo_saves wrote no SAVEGAME" >&2; exit 1; }

# A path as savedit shows it: under Wine a Unix path is Z: and backslashes.
e2e_shown_path() {
  if [ -n "$E2E_WINDOWS" ]; then
    printf 'Z:%s' "$1" | tr / '\\'
  else
    printf '%s' "$1"
  fi
}

# Where the demo saves hold a thing: "ale", "spell-byte.1", "Balkoth.hit-points"
# (make_demo_saves --positions lists them all).
e2e_position() { "$MAKE_DEMO_SAVES" --position "$1"; }

# Starts savedit in the game directory under the wrapper.
e2e_start() {
  e2e_new_socket
  cat >"$E2E_DIR/wrapper.sh" <<WRAPPER
# Ctrl-C reaches the whole foreground group; the wrapper lives on to record.
trap : INT
stty -g >"$E2E_DIR/stty-before"
echo SHELL-BEFORE-SAVEDIT
sh -c 'echo \$\$ >"\$1"; shift; exec "\$@"' sh "$E2E_DIR/savedit.pid" $E2E_LAUNCH"$SAVEDIT"
status=\$?
stty -g >"$E2E_DIR/stty-after"
stty -a >"$E2E_DIR/stty-all"
echo "savedit ended with \$status"
echo \$status >"$E2E_DIR/status"
exec sleep 600
WRAPPER
  set -- new-session -d -s "$SESSION" -x 80 -y 25 -c "$GAME_DIR" "sh $E2E_DIR/wrapper.sh"
  # The option must be set in the same command as the session is made: an
  # empty server would end before it.
  if [ -n "${E2E_TERM:-}" ]; then
    set -- start-server \; set-option -g default-terminal "$E2E_TERM" \; "$@"
  fi
  LC_ALL=$E2E_LOCALE e2e_tmux "$@"
  if [ -n "${E2E_TERM:-}" ]; then
    term=$(e2e_tmux show-options -gv default-terminal)
    [ "$term" = "$E2E_TERM" ] || e2e_fail "default-terminal is '$term', not '$E2E_TERM'"
  fi
}

# The screen as text (e2e_screen -e: with its colour codes).
e2e_screen() { e2e_tmux capture-pane -p "$@" -t "$SESSION"; }
e2e_row() { e2e_screen | sed -n "${1}p"; }

# What was printed on the terminal, each line whole: the Windows console breaks
# a long line into rows of 80 itself, which tmux cannot join as it joins its own.
# A row's characters are counted as its UTF-8 bytes but the continuation bytes.
e2e_printed_lines() {
  if [ -n "$E2E_WINDOWS" ]; then
    e2e_screen | LC_ALL=C awk '{ line = line $0; characters = $0 }
      { gsub(/[\200-\277]/, "", characters) }
      length(characters) < 80 { print line; line = "" }
      END { if (line != "") print line }'
  else
    e2e_screen -J
  fi
}

e2e_fail() {
  printf 'e2e: FAILED: %s\n' "$*" >&2
  echo "---- screen ----" >&2
  e2e_screen >&2 || true
  echo "----------------" >&2
  exit 1
}

# Types keys by their tmux names: Up, Down, Enter, Escape, or text with -l.
e2e_keys() { e2e_tmux send-keys -t "$SESSION" "$@"; }

# Returns once tmux has written the keys typed before into the terminal: it
# writes them on its next turn, and answers a later command only after that.
e2e_keys_delivered() { e2e_tmux display-message -p '' >/dev/null; }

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

# Waits until the text is no longer shown in the highlight colours.
e2e_wait_not_highlighted() {
  E2E_COLOURS=-e
  e2e_wait_gone "$(printf '\033[96m')$1"
  E2E_COLOURS=
}

# Waits until the text is gone from the screen (E2E_COLOURS as above).
e2e_wait_gone() {
  tries=$((E2E_TIMEOUT * 20))
  while [ "$tries" -gt 0 ]; do
    case $(e2e_screen ${E2E_COLOURS:-}) in *"$1"*) ;; *) return 0 ;; esac
    sleep 0.05
    tries=$((tries - 1))
  done
  e2e_fail "waited ${E2E_TIMEOUT}s for this to go: $1"
}

# Waits until the file holds something (or, with a second argument -e, exists).
e2e_wait_file() {
  tries=$((E2E_TIMEOUT * 20))
  while [ ! "${2:--s}" "$1" ]; do
    [ "$tries" -gt 0 ] || e2e_fail "waited ${E2E_TIMEOUT}s for the file $1"
    sleep 0.05
    tries=$((tries - 1))
  done
}

e2e_expect_row() {
  row=$(e2e_row "$1")
  expected=$(e2e_glyphs "$2")
  case $row in *"$expected"*) ;; *) e2e_fail "row $1 should hold '$expected' but is '$row'" ;; esac
}

# The text as savedit draws it in E2E_LOCALE: outside UTF-8 the frame's
# double lines are the ASCII stand-ins + - |.
e2e_glyphs() {
  case $E2E_LOCALE in
    *[Uu][Tt][Ff]-8* | *[Uu][Tt][Ff]8*) printf '%s' "$1" ;;
    *) printf '%s' "$1" | LC_ALL=C.UTF-8 sed 's/[╔╗╚╝]/+/g; s/═/-/g; s/║/|/g' ;;
  esac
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

e2e_close_prompt="Press any key to close this window."

# Under Wine, savedit.exe's console is its own, as the window that a double
# click in Explorer opens is: once savedit has told what it wrote, and only
# then, it asks for a key before it ends. Answers it, or sees that savedit
# ended without asking, where it should have.
e2e_answer_close_prompt() {
  [ -n "$E2E_WINDOWS" ] || return 0
  tries=$((E2E_TIMEOUT * 20))
  until [ -e "$E2E_DIR/status" ]; do
    case $(e2e_screen) in *"$e2e_close_prompt"*) break ;; esac
    [ "$tries" -gt 0 ] || e2e_fail "waited ${E2E_TIMEOUT}s for savedit to end or to ask for a key"
    sleep 0.05
    tries=$((tries - 1))
  done
  asked= told=
  case $(e2e_screen) in *"$e2e_close_prompt"*) asked=1 ;; esac
  case $(e2e_printed_lines) in *" written to "*) told=1 ;; esac
  [ "$asked" = "$told" ] || e2e_fail "asked for a key: '${asked:-no}', told a write: '${told:-no}'"
  if [ -n "$asked" ] && [ ! -e "$E2E_DIR/status" ]; then e2e_keys x; fi
}

# After savedit has ended: the shell's screen is back, the exit status is the
# one expected, and the terminal's settings are what they were.
e2e_expect_terminal_put_back() {
  e2e_answer_close_prompt
  e2e_wait_file "$E2E_DIR/status"
  [ "$(cat "$E2E_DIR/status")" = "$1" ] ||
    e2e_fail "savedit ended with $(cat "$E2E_DIR/status"), not $1"
  e2e_wait_for "savedit ended with $1"
  # Wine draws the Windows console's own screen buffers on the terminal, and
  # the one it started with never held the shell's lines: they cannot come back.
  if [ -z "$E2E_WINDOWS" ]; then
    case $(e2e_screen) in
      *SHELL-BEFORE-SAVEDIT*) ;;
      *) e2e_fail "the shell's screen did not come back" ;;
    esac
  fi
  e2e_expect_screen_given_back
  cmp -s "$E2E_DIR/stty-before" "$E2E_DIR/stty-after" ||
    e2e_fail "the terminal's settings changed: $(cat "$E2E_DIR/stty-all")"
  for flag in echo icanon isig icrnl; do
    tr ' ;' '\n\n' <"$E2E_DIR/stty-all" | grep -qx -- "$flag" ||
      e2e_fail "stty shows no $flag: $(cat "$E2E_DIR/stty-all")"
  done
}

# The alternate screen has been left and the cursor is shown again.
e2e_expect_screen_given_back() {
  [ "$(e2e_tmux display-message -p -t "$SESSION" '#{alternate_on}')" = 0 ] ||
    e2e_fail "the alternate screen is still on"
  [ "$(e2e_tmux display-message -p -t "$SESSION" '#{cursor_flag}')" = 1 ] ||
    e2e_fail "the cursor is still hidden"
}

# From the main menu with "Show Map" highlighted: moves to the entry of that
# text, n entries down, and presses Enter.
e2e_menu_entry() {
  e2e_wait_highlighted "Show Map"
  downs=1
  while [ "$downs" -lt "$2" ]; do
    e2e_keys Down
    downs=$((downs + 1))
  done
  e2e_wait_highlighted "$1"
  e2e_keys Enter
}

# From the main menu with "Show Map" highlighted: Ale set to 1234 in the
# resource editor, up to its question "Do you want to save changes? (Y/N)".
e2e_change_ale() {
  e2e_menu_entry "Edit Resources" 3
  e2e_wait_for "Use up or down arrows to select field."
  e2e_keys -l 1234
  e2e_wait_for "1234"
  e2e_keys Enter
  e2e_wait_for "Do you want to save changes? (Y/N)"
}

# The open save as it was before the test changed it: e2e_keep_save copies it,
# e2e_expect_changes compares the file with that copy.
e2e_save_path() { printf '%s' "$GAME_DIR/SAVEGAME/$E2E_SAVE_NAME"; }
e2e_keep_save() { cp "$(e2e_save_path)" "$E2E_DIR/save-before"; }

# The byte at a position counted from 1, in decimal.
e2e_byte_at() { od -An -tu1 -j $(($2 - 1)) -N1 "$1" | tr -d ' '; }

# The positions (from 1) where the save differs from the copy, one a line.
e2e_changed_positions() {
  cmp -l "$E2E_DIR/save-before" "$(e2e_save_path)" 2>"$E2E_DIR/cmp-err" | awk '{print $1}'
  [ ! -s "$E2E_DIR/cmp-err" ] || e2e_fail "the save's length changed: $(cat "$E2E_DIR/cmp-err")"
}

# Expects exactly these changes, each "position=value", and no other byte changed.
e2e_expect_changes() {
  expected=$(for change in "$@"; do printf '%s\n' "${change%%=*}"; done | sort -n)
  actual=$(e2e_changed_positions | sort -n)
  [ "$actual" = "$expected" ] ||
    e2e_fail "the save changed at [$(echo $actual)], not at [$(echo $expected)]"
  for change in "$@"; do
    value=$(e2e_byte_at "$(e2e_save_path)" "${change%%=*}")
    [ "$value" = "${change#*=}" ] ||
      e2e_fail "the byte at ${change%%=*} is $value, not ${change#*=}"
  done
}

e2e_expect_save_unchanged() { e2e_expect_changes; }

# Ends the tmux server and forgets the run, so that e2e_start can start anew.
e2e_stop() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -f "$E2E_DIR/status" "$E2E_DIR/savedit.pid" "$E2E_DIR"/stty-*
}

# Starts an interactive shell with job control (so that Ctrl-Z and fg work) in
# the game directory, with "$ " as its prompt; the test types the commands.
e2e_start_shell() {
  e2e_new_socket
  LC_ALL=$E2E_LOCALE e2e_tmux new-session -d -s "$SESSION" -x 80 -y 25 -c "$GAME_DIR" \
    "env ENV= PS1='$ ' sh -i"
  e2e_wait_for '$'
}

# Types a command line into the shell and waits until it has run: it leaves a
# mark file behind, named by the second argument.
e2e_shell_run() {
  e2e_keys -l "$1; : >\"$E2E_DIR/$2\""
  e2e_keys Enter
  e2e_wait_file "$E2E_DIR/$2" -e
}

# In the shell of e2e_start_shell, starts savedit under a small sh that records
# its process id for e2e_savedit_pid. The shell's job is that sh, so savedit
# itself may be held with SIGSTOP and let go with SIGCONT while the shell waits.
e2e_shell_start_savedit() {
  cat >"$E2E_DIR/run-savedit.sh" <<RUNNER
sh -c 'echo \$\$ >"\$1"; shift; exec "\$@"' sh "$E2E_DIR/savedit.pid" $E2E_LAUNCH"$SAVEDIT"
RUNNER
  e2e_keys -l "sh \"$E2E_DIR/run-savedit.sh\""
  e2e_keys Enter
}
