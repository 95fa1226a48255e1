#!/bin/sh
# Under a file-size limit that ends inside the map, "Show Map" writes the map
# cells below the limit and then tells that the save was cut short, with the
# count and "File too large"; savedit goes on, and at the end its account
# counts the bytes that went in. The limit does not kill it, and the terminal
# is put back as it was.
. "$(dirname "$0")/e2e_lib.sh" "$@"

# The map's 16384 cells of four bytes end right before the LS_SPR tag; a
# limit of 32 blocks (of 512 or 1024 bytes, as the shell counts them) lies
# between its first cell and its last.
first_cell=$(($(e2e_position LS_SPR) - 65536))
printf 'ulimit -f 32\nexec "$@"\n' >"$E2E_DIR/limited.sh"
E2E_LAUNCH="sh $E2E_DIR/limited.sh "

e2e_start
e2e_open_good_save
e2e_keep_save
e2e_menu_entry "Show Map" 1
e2e_wait_for "Do you want to make the map visible? (Y/N)"
e2e_keys y
e2e_wait_for "The save was cut short:"

written=$(e2e_changed_positions | wc -l | tr -d ' ')
[ "$written" -gt 0 ] && [ "$written" -lt 16384 ] ||
  e2e_fail "$written map bytes went in, not some of the 16384"
# The cells below the limit, from the first on, and no other byte.
cmp -l "$E2E_DIR/save-before" "$(e2e_save_path)" | awk -v first="$first_cell" '
  $1 != first + 4 * (NR - 1) || $3 != 377 { bad++ }
  END { print bad + 0 }' >"$E2E_DIR/map-check"
[ "$(cat "$E2E_DIR/map-check")" = 0 ] || e2e_fail "the bytes written are not the first map cells"
e2e_expect_row 22 "The save was cut short: $written of 16384 bytes written: File too large"

e2e_keys Enter
e2e_wait_for "$e2e_menu_text"
e2e_keys q
e2e_expect_terminal_put_back 0
expected="savedit: $written bytes written to $(e2e_save_path)"
e2e_printed_lines | grep -qxF "$expected" || e2e_fail "no line '$expected' in: $(e2e_printed_lines)"
