#!/bin/sh
# A confirmed save is not cut by Ctrl-C: "Show Map" writes 16384 bytes, and a
# signal that comes meanwhile is only recorded until the next wait for a key.
# Ctrl-C is typed as soon as the first of them is
# in the file; afterwards either every visibility byte is 255 or (had the
# signal come before the save began) none changed, never a part, and the
# terminal is put back as it was.
. "$(dirname "$0")/e2e_lib.sh" "$@"

# The map's 16384 cells of four bytes end right before the LS_SPR tag.
spr=$(e2e_position LS_SPR)
first_cell=$((spr - 65536))
last_cell=$((spr - 4))

e2e_start
e2e_open_good_save
e2e_keep_save
e2e_menu_entry "Show Map" 1
e2e_wait_for "Do you want to make the map visible? (Y/N)"
save=$(e2e_save_path)
e2e_keys Y
tries=2000
while [ "$(e2e_byte_at "$save" "$first_cell")" != 255 ] && [ "$tries" -gt 0 ]; do
  tries=$((tries - 1))
done
e2e_keys C-c
last_when_typed=$(e2e_byte_at "$save" "$last_cell")
e2e_expect_terminal_put_back 130

changed=$(e2e_changed_positions | wc -l)
if [ "$changed" = 16384 ]; then
  [ "$(e2e_byte_at "$save" "$last_cell")" = 255 ] || e2e_fail "the last map cell was not written"
  if [ "$last_when_typed" = 255 ]; then
    echo "save_not_cut: Ctrl-C came after the save had ended"
  else
    echo "save_not_cut: Ctrl-C came while the save was writing"
  fi
else
  [ "$changed" = 0 ] || e2e_fail "Ctrl-C cut the save: $changed of 16384 bytes written"
  echo "save_not_cut: Ctrl-C came before the save began"
fi
