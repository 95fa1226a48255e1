#!/bin/sh
# Ctrl-Z in an editor, under a shell with job control: savedit stops with the
# terminal put back (the shell's screen, the cursor shown, the same settings
# as before), and "fg" brings back the same screen, the number typed and not
# yet saved still in its field; the keys work as before.
. "$(dirname "$0")/e2e_lib.sh" "$@"

e2e_start_shell
e2e_shell_run "stty -g >\"$E2E_DIR/stty-before\"" before-taken
e2e_keys -l "\"$SAVEDIT\""
e2e_keys Enter
e2e_open_good_save
e2e_menu_entry "Edit Resources" 3
e2e_wait_for "Use up or down arrows to select field."
e2e_keys -l 4321
e2e_wait_for "4321"
e2e_screen -e >"$E2E_DIR/editor-screen"

e2e_keys C-z
e2e_wait_for "Stopped"
e2e_expect_screen_given_back
e2e_shell_run "stty -g >\"$E2E_DIR/stty-stopped\"" stopped-taken
cmp -s "$E2E_DIR/stty-before" "$E2E_DIR/stty-stopped" ||
  e2e_fail "while savedit is stopped the terminal's settings differ"

e2e_keys -l fg
e2e_keys Enter
tries=$((E2E_TIMEOUT * 20))
while ! e2e_screen -e | cmp -s - "$E2E_DIR/editor-screen"; do
  [ "$tries" -gt 0 ] || e2e_fail "fg did not bring back the same screen"
  sleep 0.05
  tries=$((tries - 1))
done
e2e_keys Escape
e2e_wait_for "$e2e_menu_text"
e2e_keys q
# Keys typed before savedit has ended are discarded with its type-ahead.
e2e_wait_gone "$e2e_menu_text"
e2e_shell_run "echo \$? >\"$E2E_DIR/status\"; stty -g >\"$E2E_DIR/stty-after\"" after-taken
[ "$(cat "$E2E_DIR/status")" = 0 ] || e2e_fail "savedit ended with $(cat "$E2E_DIR/status")"
e2e_expect_screen_given_back
cmp -s "$E2E_DIR/stty-before" "$E2E_DIR/stty-after" || e2e_fail "the terminal's settings changed"
