#!/bin/sh
# "Edit Spells" in the real binary: Space on Air's first spell, known in the
# demo, forgets it; "S" and "Y" write the 20 bytes of the spell block, of which
# only the first differs (bit 0 cleared).
. "$(dirname "$0")/e2e_lib.sh" "$@"

first_byte=$(e2e_position spell-byte.1)

e2e_start
e2e_open_good_save
e2e_keep_save
known=$(e2e_byte_at "$E2E_DIR/save-before" "$first_byte")
e2e_menu_entry "Edit Spells" 6
e2e_wait_for "Press 'S' to save and 'X' to exit"
e2e_wait_highlighted "Air"
e2e_wait_highlighted "Head Wind"
e2e_keys Space
e2e_wait_not_highlighted "Head Wind"
e2e_expect_row 4 "> Head Wind"
e2e_keys s
e2e_wait_for "Do you want to save changes? (Y/N)"
e2e_keys Y
e2e_wait_for "$e2e_menu_text"
e2e_expect_changes "$first_byte=$((known & ~1))"

e2e_keys q
e2e_expect_terminal_put_back 0
