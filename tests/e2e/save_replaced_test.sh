#!/bin/sh
# Another program moves the open save aside and puts a new file under its
# name while a save question is up: "Y" writes into neither file, says why,
# and the run ends without a line telling of a write.
. "$(dirname "$0")/e2e_lib.sh" "$@"

e2e_start
e2e_open_good_save
e2e_keep_save
e2e_change_ale
mv "$(e2e_save_path)" "$(e2e_save_path).BAK"
cp "$E2E_DIR/save-before" "$(e2e_save_path)"
e2e_keys Y
e2e_wait_for "Nothing was saved: the file was replaced by another program"
e2e_expect_row 23 "Press any key to continue"
e2e_keys Enter
e2e_wait_for "$e2e_menu_text"
e2e_expect_save_unchanged
cmp -s "$E2E_DIR/save-before" "$(e2e_save_path).BAK" ||
  e2e_fail "the save moved aside was written into"

e2e_keys q
e2e_expect_terminal_put_back 0
case $(e2e_printed_lines) in
  *"written to"*) e2e_fail "a run that saved nothing told of a write: $(e2e_printed_lines)" ;;
esac
