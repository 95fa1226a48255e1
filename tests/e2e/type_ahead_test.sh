#!/bin/sh
# A paste into the main menu, under a shell: its first letter ends savedit,
# and the rest of it, more than savedit reads at once, is discarded when the
# terminal is put back. None of it runs in the shell as a command.
. "$(dirname "$0")/e2e_lib.sh" "$@"

marker=$E2E_DIR/pasted-command-ran
# 6000 blanks: more than savedit's one read of 4096 bytes takes, and what is
# left stays shorter than a line the shell would take whole (4095 bytes).
filler=$(printf '%6000s' '')

e2e_start_shell
e2e_shell_start_savedit
e2e_open_good_save
# savedit is held while tmux writes the paste, so that all of it has arrived
# before savedit reads: a paste still arriving after the end is not type-ahead.
# The line ends in a line feed, which ends a line in any of the terminal's modes.
pid=$(e2e_savedit_pid)
kill -STOP "$pid"
e2e_keys -l "q${filler}touch \"$marker\""
e2e_keys C-j
e2e_keys_delivered
kill -CONT "$pid"
e2e_wait_gone "$e2e_menu_text"
e2e_shell_run "echo \$? >\"$E2E_DIR/status\"" after-taken
[ "$(cat "$E2E_DIR/status")" = 0 ] || e2e_fail "savedit ended with $(cat "$E2E_DIR/status")"
e2e_expect_screen_given_back
[ ! -e "$marker" ] || e2e_fail "the rest of the paste ran in the shell"
