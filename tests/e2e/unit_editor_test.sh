#!/bin/sh
# "Edit Unit" in the real binary: the demo's "Balkoth" found by name, the hit
# points changed and saved with "Y". The save writes the four bytes of the
# unit record; only the hit points differ from what was there (Balkoth keeps
# class code 115, the experience is written back as it was).
. "$(dirname "$0")/e2e_lib.sh" "$@"

hit_points=$(e2e_position Balkoth.hit-points)

e2e_start
e2e_open_good_save
e2e_keep_save
e2e_menu_entry "Edit Unit" 4
e2e_wait_for "Enter character name"
e2e_keys -l Balkoth
e2e_keys Enter
e2e_wait_for "Use up, down, right, and left arrorws to select fields."
e2e_expect_row 3 "Character Name:     Balkoth"
e2e_expect_row 11 " $(e2e_byte_at "$E2E_DIR/save-before" "$hit_points")"
# Left from the faith column goes round to the hit points.
e2e_keys Left
e2e_keys -l 120
e2e_wait_for "120"
e2e_keys Enter
e2e_wait_for "Are you sure you want to save? (Y/N)"
e2e_keys Y
e2e_wait_for "Not all changes will take place until after first battle."
e2e_expect_changes "$hit_points=120"
e2e_keys Enter
e2e_wait_for "$e2e_menu_text"
e2e_wait_highlighted "Edit Unit"
e2e_expect_changes "$hit_points=120"

e2e_keys q
e2e_expect_terminal_put_back 0
