#!/bin/sh
# In a locale that is not UTF-8 (LC_ALL=C) the frame is drawn in ASCII
# stand-ins and the layout stays as it is in UTF-8: rows 1 and 21 are
# "+------...-+", the rows between start and end with "|", every row is 80
# columns wide, and no byte outside ASCII reaches the screen.
E2E_LOCALE=${E2E_LOCALE:-C}
. "$(dirname "$0")/e2e_lib.sh" "$@"

border="+$(printf '%78s' '' | tr ' ' '-')+"

e2e_expect_ascii_frame() {
  screen=$(e2e_screen)
  printf '%s\n' "$screen" | LC_ALL=C grep -q '[^ -~]' && e2e_fail "a byte outside ASCII is on the screen"
  [ "$(printf '%s\n' "$screen" | sed -n 1p)" = "$border" ] || e2e_fail "row 1 is not the frame's top"
  [ "$(printf '%s\n' "$screen" | sed -n 21p)" = "$border" ] || e2e_fail "row 21 is not the frame's bottom"
  row=2
  while [ "$row" -le 20 ]; do
    line=$(printf '%s\n' "$screen" | sed -n "${row}p")
    [ "${#line}" = 80 ] || e2e_fail "row $row is ${#line} columns wide"
    case $line in "|"*"|") ;; *) e2e_fail "row $row lacks the frame's sides: '$line'" ;; esac
    row=$((row + 1))
  done
}

e2e_start
e2e_wait_for "$e2e_chooser_text"
e2e_expect_ascii_frame
e2e_expect_row 2 "|   CAMPAIGN.SAV"

e2e_open_good_save
e2e_expect_ascii_frame
e2e_expect_row 5 "|                            Show Map"
e2e_expect_row 12 "|                            Exit"
e2e_expect_row 22 "$e2e_menu_text"

e2e_keys Up Enter
e2e_expect_terminal_put_back 0
