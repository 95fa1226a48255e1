#!/bin/sh
# A save whose file name holds ESC, CSI and OSC sequences, BEL and a raw C1
# byte is listed, and opened, with those bytes drawn as glyphs: nothing is
# cleared, coloured or retitled, and the frame keeps its right edge in column
# 80 on every row.
. "$(dirname "$0")/e2e_lib.sh" "$@"

hostile=$(printf 'A\033[2J\033[31mRED\033]0;owned\007\2336n.SAV')
cp "$GAME_DIR/SAVEGAME/CAMPAIGN.SAV" "$GAME_DIR/SAVEGAME/$hostile"
shown="A←[2J←[31mRED←]0;owned•¢6n.SAV"

e2e_expect_frame_whole() {
  e2e_screen >"$E2E_DIR/screen"
  row=1
  while [ "$row" -le 21 ]; do
    line=$(sed -n "${row}p" "$E2E_DIR/screen")
    width=$(printf '%s' "$line" | LC_ALL=C.UTF-8 wc -m)
    [ "$width" = 80 ] || e2e_fail "row $row is $width columns wide"
    case $line in *║ | *╗ | *╝) ;; *) e2e_fail "row $row does not end with the frame" ;; esac
    row=$((row + 1))
  done
  e2e_screen -e | grep -q "$(printf '\033')\[31m" && e2e_fail "the name's colour code took effect"
  [ "$(e2e_tmux display-message -p -t "$SESSION" '#{pane_title}')" != owned ] ||
    e2e_fail "the name's title sequence took effect"
}

e2e_start
e2e_wait_for "$e2e_chooser_text"
e2e_expect_row 2 "$shown"
e2e_expect_frame_whole

e2e_choose_entry 1
e2e_wait_for "$e2e_menu_text"
e2e_expect_row 2 "Editing $GAME_DIR/SAVEGAME/A←[2J←[31mRED"
e2e_expect_frame_whole
e2e_keys q
e2e_expect_terminal_put_back 0
