#!/bin/sh
# "Edit Artifacts" in the real binary: the demo's "Balkoth" carries Balkoth's
# Scythe in a marked entry behind his name. Picked, found there, replaced by
# the next name in the list, "Blowgun of the*" (artifact 34), and saved with
# "Y": exactly the entry's first byte changes, to the artifact's number plus 160.
. "$(dirname "$0")/e2e_lib.sh" "$@"

scythe_entry=$(e2e_position Balkoth.artifact)

e2e_start
e2e_open_good_save
e2e_keep_save
e2e_menu_entry "Edit Artifacts" 5
e2e_wait_for "Enter character name"
e2e_keys -l Balkoth
e2e_keys Enter
e2e_wait_for "Press <Enter> to select or <ESC> to exit."
e2e_expect_row 3 "Active Character Balkoth"
# The scythe is the 17th name in the sorted list.
e2e_keys Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down
e2e_wait_highlighted "Balkoth's Scythe*"
e2e_keys Enter
e2e_wait_for "Balkoth's Scythe* found!"
e2e_expect_row 4 "Offset  $scythe_entry"
e2e_keys Down
e2e_wait_highlighted "Blowgun of the*"
e2e_keys Enter
e2e_wait_for "Do you want to save the change? (Y/N)"
e2e_keys Y
e2e_wait_for "$e2e_menu_text"
e2e_expect_changes "$scythe_entry=$((34 + 160))"

e2e_keys q
e2e_expect_terminal_put_back 0
