#!/bin/sh
# "Edit Cities" in the real binary: a new level for the first faith's Thieves
# Gulid, saved with "Y", changes that level byte; the save rewrites every city
# field with its own value, and mirrors each faith's Mage Tower level into the
# faith's third building record, so those bytes may change too and no others.
. "$(dirname "$0")/e2e_lib.sh" "$@"

# The level byte of faith f's building b: 1 Thieves Gulid, 2 Mage Tower,
# 4 the record between the Mage Tower's and the Barracks'.
level_of() { e2e_position "building.$1.$2.level"; }

e2e_start
e2e_open_good_save
e2e_keep_save
e2e_menu_entry "Edit Cities" 2
e2e_wait_for "Use <PgUp> and <PgDn> to select faith."
e2e_expect_row 4 "Editing - Life"
e2e_expect_row 5 "City Name - Lorien Vale"
e2e_expect_row 12 "Thieves Gulid"
e2e_keys -l 1
e2e_keys Enter
e2e_wait_for "Are you sure you want to save changes? (Y/N)"
e2e_keys y
e2e_wait_for "$e2e_menu_text"

set -- "$(level_of 1 1)=1"
f=1
while [ "$f" -le 8 ]; do
  tower=$(e2e_byte_at "$E2E_DIR/save-before" "$(level_of "$f" 2)")
  third=$(level_of "$f" 4)
  [ "$(e2e_byte_at "$E2E_DIR/save-before" "$third")" = "$tower" ] || set -- "$@" "$third=$tower"
  f=$((f + 1))
done
e2e_expect_changes "$@"

e2e_keys q
e2e_expect_terminal_put_back 0
