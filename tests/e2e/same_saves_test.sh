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

. "$(dirname "$0")/every_editor_keys.sh"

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
