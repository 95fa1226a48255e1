#!/bin/sh
# "Show Map" in the real binary: after "Y" the first byte of each of the 16384
# map cells of four bytes right before the LS_SPR tag is 255, and no other byte
# of the save has changed.
. "$(dirname "$0")/e2e_lib.sh" "$@"

first_cell=$(($(e2e_position LS_SPR) - 65536))

e2e_start
e2e_open_good_save
e2e_keep_save
e2e_menu_entry "Show Map" 1
e2e_wait_for "Do you want to make the map visible? (Y/N)"
e2e_keys y
e2e_wait_for "Map is now visible."
e2e_keys Enter
e2e_wait_for "$e2e_menu_text"

# cmp -l gives each differing position with its old and new byte in octal.
e2e_changed_positions >/dev/null
cmp -l "$E2E_DIR/save-before" "$(e2e_save_path)" | awk -v first="$first_cell" '
  ($1 - first) % 4 != 0 || $1 < first || $1 >= first + 65536 || $3 != 377 { bad++ }
  END { print NR, bad + 0 }' >"$E2E_DIR/map-check"
read -r changed wrong <"$E2E_DIR/map-check"
[ "$changed" = 16384 ] && [ "$wrong" = 0 ] ||
  e2e_fail "$changed bytes changed, $wrong of them not a map cell's visibility set to 255"

e2e_keys q
e2e_expect_terminal_put_back 0
