#!/bin/sh
# A build for another system writes the very bytes the native build writes:
# savedit.exe under Wine, or the aarch64 build under QEMU. One script of keys
# edits and saves in every editor (arrows, Page Down, typed numbers with a
# Backspace, Space, a name, Y), and runs through the other build and through
# the native savedit, each on a fresh demo game directory; the two saves must
# be equal byte for byte, and each editor's bytes must have changed.
#
#   same_saves_test.sh <other savedit> <make_demo_saves> <native savedit>
if [ $# -ne 3 ]; then
  echo "usage: $0 <other savedit> <make_demo_saves> <native savedit>" >&2
  exit 2
fi
NATIVE=$(cd "$(dirname "$3")" && pwd -P)/$(basename "$3")
set -- "$1" "$2"
. "$(dirname "$0")/e2e_lib.sh" "$@"
OTHER_SAVEDIT=$SAVEDIT

# From the main menu with the entry of the first text highlighted: one down to
# the next entry, and Enter.
next_entry() {
  e2e_wait_highlighted "$1"
  e2e_keys Down
  e2e_wait_highlighted "$2"
  e2e_keys Enter
}

edit_in_every_editor() {
  e2e_start
  e2e_open_good_save

  e2e_wait_highlighted "Show Map"
  e2e_keys Enter
  e2e_wait_for "Do you want to make the map visible? (Y/N)"
  e2e_keys y
  e2e_wait_for "Map is now visible."
  e2e_keys Enter
  e2e_wait_for "$e2e_menu_text"

  next_entry "Show Map" "Edit Cities"
  e2e_wait_for "Use <PgUp> and <PgDn> to select faith."
  e2e_keys PageDown
  e2e_wait_gone "Editing - Life"
  e2e_keys Down Right
  e2e_keys -l 39
  e2e_keys BSpace
  e2e_keys -l 2
  e2e_keys Enter
  e2e_wait_for "Are you sure you want to save changes? (Y/N)"
  e2e_keys y
  e2e_wait_for "$e2e_menu_text"

  next_entry "Edit Cities" "Edit Resources"
  e2e_wait_for "Use up or down arrows to select field."
  e2e_keys Down
  e2e_keys -l 4321
  e2e_wait_for "4321"
  e2e_keys Up
  e2e_keys -l 777
  e2e_wait_for "777"
  e2e_keys Enter
  e2e_wait_for "Do you want to save changes? (Y/N)"
  e2e_keys Y
  e2e_wait_for "$e2e_menu_text"

  next_entry "Edit Resources" "Edit Unit"
  e2e_wait_for "Enter character name"
  e2e_keys -l Balkoth
  e2e_keys Enter
  e2e_wait_for "Use up, down, right, and left arrorws to select fields."
  e2e_keys Left
  e2e_keys -l 120
  e2e_wait_for "120"
  e2e_keys Enter
  e2e_wait_for "Are you sure you want to save? (Y/N)"
  e2e_keys Y
  e2e_wait_for "Not all changes will take place until after first battle."
  e2e_keys Enter
  e2e_wait_for "$e2e_menu_text"

  next_entry "Edit Unit" "Edit Artifacts"
  e2e_wait_for "Enter character name"
  e2e_keys -l Balkoth
  e2e_keys Enter
  e2e_wait_for "Press <Enter> to select or <ESC> to exit."
  e2e_keys Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down
  e2e_wait_highlighted "Balkoth's Scythe*"
  e2e_keys Enter
  e2e_wait_for "Balkoth's Scythe* found!"
  e2e_keys Down
  e2e_wait_highlighted "Blowgun of the*"
  e2e_keys Enter
  e2e_wait_for "Do you want to save the change? (Y/N)"
  e2e_keys Y
  e2e_wait_for "$e2e_menu_text"

  next_entry "Edit Artifacts" "Edit Spells"
  e2e_wait_for "Press 'S' to save and 'X' to exit"
  e2e_wait_highlighted "Head Wind"
  e2e_keys Space Down Space PageDown
  e2e_wait_gone "Head Wind"
  e2e_keys Space Right Space
  e2e_keys s
  e2e_wait_for "Do you want to save changes? (Y/N)"
  e2e_keys Y
  e2e_wait_for "$e2e_menu_text"

  e2e_keys q
  e2e_expect_terminal_put_back 0
}

# Each run on the demo saves as make_demo_saves writes them.
run_with() {
  SAVEDIT=$1
  . "$(dirname "$0")/e2e_wine.sh"
  rm -rf "$GAME_DIR"
  "$MAKE_DEMO_SAVES" "$GAME_DIR" >/dev/null
  edit_in_every_editor
  cp "$(e2e_save_path)" "$E2E_DIR/$2"
  e2e_stop
}

run_with "$OTHER_SAVEDIT" saved-by-other
run_with "$NATIVE" saved-natively
demo=$E2E_DIR/demo-save
rm -rf "$GAME_DIR"
"$MAKE_DEMO_SAVES" "$GAME_DIR" >/dev/null
cp "$(e2e_save_path)" "$demo"

if ! cmp -s "$E2E_DIR/saved-natively" "$E2E_DIR/saved-by-other"; then
  e2e_fail "the saves differ at (position, native, other build, in octal):
$(cmp -l "$E2E_DIR/saved-natively" "$E2E_DIR/saved-by-other" | head -20)"
fi

# Both wrote in every editor: the map, a city, the resources, the unit, the
# artifact and the spells.
changed=$(cmp -l "$demo" "$E2E_DIR/saved-natively" | awk '{ print $1 }')
in_range() {
  printf '%s\n' "$changed" | awk -v from="$1" -v to="$2" '$1 >= from && $1 <= to { n++ }
    END { print n + 0 }'
}
spr=$(e2e_position LS_SPR)
[ "$(in_range $((spr - 65536)) $((spr - 1)))" = 16384 ] || e2e_fail "the map was not revealed"
[ "$(in_range "$(e2e_position city.1)" "$(e2e_position LS_USE)")" -gt 0 ] ||
  e2e_fail "no city or building byte changed"
ale=$(e2e_position ale)
[ "$(in_range "$ale" "$(e2e_position crystals)")" -gt 0 ] || e2e_fail "no resource changed"
hit_points=$(e2e_position Balkoth.hit-points)
[ "$(e2e_byte_at "$E2E_DIR/saved-natively" "$hit_points")" = 120 ] ||
  e2e_fail "Balkoth's hit points are not 120"
artifact=$(e2e_position Balkoth.artifact)
[ "$(e2e_byte_at "$E2E_DIR/saved-natively" "$artifact")" = $((34 + 160)) ] ||
  e2e_fail "Balkoth does not carry the blowgun"
[ "$(in_range "$(e2e_position spell-byte.1)" "$(e2e_position spell-byte.20)")" -gt 0 ] ||
  e2e_fail "no spell changed"
