#!/bin/sh
# A window made smaller than 80x25 shows one line asking for a larger one and
# acts on no key (a letter would end the program from the main menu); made
# large enough again, the whole menu comes back as it was. In an editor, with
# a number typed and not yet saved, a window made smaller and then larger
# again, or larger than 80x25, shows the editor whole as it was, and the typed
# number is still the one saved.
. "$(dirname "$0")/e2e_lib.sh" "$@"

# Keys typed while the window is too small are read and dropped. Another small
# size, once its notice shows, tells that savedit has got that far: the keys,
# typed before, were waiting for it before it looked at the window again.
e2e_keys_while_small() {
  e2e_keys "$@"
  e2e_tmux resize-window -t "$SESSION" -x 70 -y 22
  e2e_wait_for "Please make the window at least 80 x 25 (now 70 x 22)."
}

e2e_start
e2e_open_good_save
e2e_tmux resize-window -t "$SESSION" -x 60 -y 20
e2e_wait_for "Please make the window at least 80 x 25 (now 60 x 20)."
e2e_keys_while_small Down x
e2e_tmux resize-window -t "$SESSION" -x 80 -y 25
e2e_wait_for "$e2e_menu_text"
e2e_wait_highlighted "Show Map"
e2e_expect_row 12 "Exit"

ale=$(e2e_position ale)
e2e_keep_save
e2e_menu_entry "Edit Resources" 3
e2e_wait_for "Use up or down arrows to select field."
e2e_keys -l 777
e2e_wait_for "777"
e2e_screen -e >"$E2E_DIR/editor-screen"

e2e_expect_screen_as_kept() {
  tries=$((E2E_TIMEOUT * 20))
  while ! e2e_screen -e | head -n 25 | cmp -s - "$E2E_DIR/editor-screen"; do
    [ "$tries" -gt 0 ] || e2e_fail "the editor did not come back whole after $1"
    sleep 0.05
    tries=$((tries - 1))
  done
}

e2e_tmux resize-window -t "$SESSION" -x 60 -y 20
e2e_wait_for "Please make the window at least 80 x 25 (now 60 x 20)."
e2e_keys_while_small 1 Enter
e2e_tmux resize-window -t "$SESSION" -x 80 -y 25
e2e_expect_screen_as_kept "60x20"
e2e_tmux resize-window -t "$SESSION" -x 100 -y 30
e2e_expect_screen_as_kept "100x30"
e2e_tmux resize-window -t "$SESSION" -x 80 -y 25
e2e_expect_screen_as_kept "80x25"

e2e_keys Enter
e2e_wait_for "Do you want to save changes? (Y/N)"
e2e_keys Y
e2e_wait_for "$e2e_menu_text"
e2e_expect_changes "$ale=$((777 % 256))" "$((ale + 1))=$((777 / 256))"

e2e_keys q
e2e_expect_terminal_put_back 0
