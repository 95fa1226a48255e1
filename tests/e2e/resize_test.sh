#!/bin/sh
# A window made smaller than 80x25 shows one line asking for a larger one and
# acts on no key (a letter would end the program from the main menu); made
# large enough again, the whole menu comes back as it was.
. "$(dirname "$0")/e2e_lib.sh" "$@"

e2e_start
e2e_open_good_save
e2e_tmux resize-window -t "$SESSION" -x 60 -y 20
e2e_wait_for "Please make the window at least 80 x 25."
e2e_keys Down x
sleep 0.3
e2e_tmux resize-window -t "$SESSION" -x 80 -y 25
e2e_wait_for "$e2e_menu_text"
e2e_wait_highlighted "Show Map"
e2e_expect_row 12 "Exit"

e2e_keys Up Enter
e2e_expect_terminal_put_back 0
