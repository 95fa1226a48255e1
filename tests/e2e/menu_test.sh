#!/bin/sh
# The main loop in the real binary: a save picked in the chooser opens the
# main menu, ESC goes back to the chooser, Enter opens the save again,
# Shift-Tab is ignored there, and "Exit" ends the program with the terminal as
# it was.
. "$(dirname "$0")/e2e_lib.sh" "$@"

e2e_start
e2e_open_good_save
title=$(printf '%s' "Editing $(e2e_shown_path "$GAME_DIR/SAVEGAME/$E2E_SAVE_NAME")" | cut -c1-78)
e2e_expect_row 2 "$title"
e2e_expect_row 1 "╔══"
e2e_expect_row 5 "Show Map"
e2e_expect_row 12 "Exit"
e2e_wait_highlighted "Show Map"

e2e_keys Escape
e2e_wait_for "$e2e_chooser_text"
e2e_choose_entry "$E2E_SAVE_ENTRY"
e2e_wait_for "$e2e_menu_text"
e2e_expect_row 2 "$title"

# Any ordinary key ends the program here, but Shift-Tab is an extended key,
# as on a PC: the menu stays and takes the next key.
e2e_keys BTab Up
e2e_wait_highlighted "Exit"
e2e_keys Enter
e2e_expect_terminal_put_back 0
