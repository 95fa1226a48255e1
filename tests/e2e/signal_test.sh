#!/bin/sh
# SIGTERM while the main menu is up, and SIGINT (Ctrl-C typed), SIGTERM and
# SIGHUP while an editor's field is open, end savedit by the signal and leave
# the terminal as it was: the shell's screen back, the cursor shown, echo and
# line editing on.
. "$(dirname "$0")/e2e_lib.sh" "$@"

e2e_start
e2e_open_good_save
kill -TERM "$(e2e_savedit_pid)"
e2e_expect_terminal_put_back 143

for case in "INT 130" "TERM 143" "HUP 129"; do
  signal=${case% *}
  e2e_stop
  e2e_start
  e2e_open_good_save
  e2e_menu_entry "Edit Cities" 2
  e2e_wait_for "Use <PgUp> and <PgDn> to select faith."
  if [ "$signal" = INT ]; then
    e2e_keys C-c
  else
    kill "-$signal" "$(e2e_savedit_pid)"
  fi
  e2e_expect_terminal_put_back "${case#* }"
done
