#!/bin/sh
# SIGTERM while the main menu is up ends savedit by the signal and leaves the
# terminal as it was: the shell's screen back, echo and line editing on.
. "$(dirname "$0")/e2e_lib.sh" "$@"

e2e_start
e2e_open_good_save
kill -TERM "$(e2e_savedit_pid)"
e2e_expect_terminal_put_back 143
