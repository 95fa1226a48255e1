#!/bin/sh
# The lines savedit.exe prints at the end, in the Windows console: a save's
# name in another script reads as it is (the console is written in UTF-16, not
# in its code page), and savedit's console of its own (Wine's, as a double
# click's) waits for a key after them, also when Ctrl-C ended it; Ctrl-C at
# that question ends it with Ctrl-C's status, the lines told.
. "$(dirname "$0")/e2e_lib.sh" "$@"

name="Spielstände.SAV"
find "$GAME_DIR/SAVEGAME" -maxdepth 1 -type f ! -name CAMPAIGN.SAV -exec rm {} +
mv "$GAME_DIR/SAVEGAME/CAMPAIGN.SAV" "$GAME_DIR/SAVEGAME/$name"

# Saves the resources of the only save and ends it from the main menu with the
# key given (q by default).
save_resources_and_quit() {
  e2e_start
  e2e_open_good_save
  [ "$E2E_SAVE_NAME" = "$name" ] || e2e_fail "opened $E2E_SAVE_NAME, not $name"
  e2e_change_ale
  e2e_keys Y
  e2e_wait_for "$e2e_menu_text"
  e2e_keys "${1:-q}"
}

expect_account() {
  expected="savedit: 8 bytes written to $(e2e_shown_path "$(e2e_save_path)")"
  e2e_printed_lines | grep -qxF "$expected" || e2e_fail "no line '$expected' in: $(e2e_printed_lines)"
}

save_resources_and_quit
e2e_expect_terminal_put_back 0
expect_account
e2e_stop

save_resources_and_quit
e2e_wait_for "$e2e_close_prompt"
e2e_keys C-c
e2e_wait_file "$E2E_DIR/status"
e2e_expect_terminal_put_back 130
expect_account
e2e_stop

# The Ctrl-C that ended the editor does not answer the question.
save_resources_and_quit C-c
e2e_wait_for "$e2e_close_prompt"
sleep 0.5
[ ! -e "$E2E_DIR/status" ] || e2e_fail "savedit ended without the key it asked for"
e2e_expect_terminal_put_back 130
expect_account
