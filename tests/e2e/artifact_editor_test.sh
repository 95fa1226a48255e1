#!/bin/sh
# "Edit Artifacts" in the real binary: the demo's "Balkoth" carries Balkoth's
# Scythe (artifact 64, stored as 224 in a marked entry 150 bytes behind his
# name). Picked, found, replaced by the next name in the list, "Blowgun of the*"
# (artifact 34), and saved with "Y": exactly that one byte changes.
. "$(dirname "$0")/e2e_lib.sh" "$@"

scythe_entry=$((100001 + 150))

e2e_start
e2e_open_good_save
e2e_keep_save
[ "$(e2e_byte_at "$(e2e_save_path)" "$scythe_entry")" = 224 ] || e2e_fail "the demo's artifact entry moved"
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
