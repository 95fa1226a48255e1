#!/bin/sh
# "Edit Resources" in the real binary: a number typed into the Ale field and
# saved with "Y" changes the two bytes of that word and nothing else.
. "$(dirname "$0")/e2e_lib.sh" "$@"

ale=$(e2e_position ale)

e2e_start
e2e_open_good_save
e2e_keep_save
e2e_menu_entry "Edit Resources" 3
e2e_wait_for "Use up or down arrows to select field."
e2e_expect_row 5 "Ale:"
e2e_keys -l 1234
e2e_wait_for "1234"
e2e_keys Enter
e2e_wait_for "Do you want to save changes? (Y/N)"
e2e_keys Y
e2e_wait_for "$e2e_menu_text"
e2e_wait_highlighted "Edit Resources"
e2e_expect_changes "$ale=$((1234 % 256))" "$((ale + 1))=$((1234 / 256))"

e2e_keys q
e2e_expect_terminal_put_back 0
