#!/bin/sh
# SIGTERM while the main menu is up, and SIGINT (Ctrl-C typed), SIGTERM,
# SIGHUP and other signals that end a program while an editor's field is
# open, end savedit by the signal and leave the terminal as it was: the
# shell's screen back, the cursor shown, echo and line editing on. After a
# save, the account of what was written is told before savedit dies of the
# signal.
. "$(dirname "$0")/e2e_lib.sh" "$@"

# "kill -l" names the signal of a number, not the reverse, in every shell.
signal_number() {
  number=1
  while [ "$number" -lt 128 ]; do
    [ "$(kill -l "$number" 2>/dev/null)" != "$1" ] || { echo "$number"; return 0; }
    number=$((number + 1))
  done
  e2e_fail "no signal is named $1"
}

send_signal() {
  if [ "$1" = INT ]; then
    e2e_keys C-c
  else
    kill "-$1" "$(e2e_savedit_pid)"
  fi
}

e2e_start
e2e_open_good_save
kill -TERM "$(e2e_savedit_pid)"
e2e_expect_terminal_put_back 143

for signal in INT TERM HUP USR1 ALRM XCPU; do
  e2e_stop
  e2e_start
  e2e_open_good_save
  e2e_menu_entry "Edit Cities" 2
  e2e_wait_for "Use <PgUp> and <PgDn> to select faith."
  send_signal "$signal"
  e2e_expect_terminal_put_back $((128 + $(signal_number "$signal")))
done

for signal in INT TERM; do
  e2e_stop
  e2e_start
  e2e_open_good_save
  e2e_change_ale
  e2e_keys Y
  e2e_wait_for "$e2e_menu_text"
  send_signal "$signal"
  e2e_expect_terminal_put_back $((128 + $(signal_number "$signal")))
  expected="savedit: 8 bytes written to $(e2e_save_path)"
  e2e_printed_lines | grep -qxF "$expected" ||
    e2e_fail "after SIG$signal no line '$expected' in: $(e2e_printed_lines)"
done
