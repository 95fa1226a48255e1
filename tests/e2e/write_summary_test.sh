#!/bin/sh
# After savedit ends, one line for each save it wrote tells how many bytes went
# into which file; a run that saved nothing prints nothing of the kind.
. "$(dirname "$0")/e2e_lib.sh" "$@"

e2e_start
e2e_open_good_save
e2e_keys q
e2e_expect_terminal_put_back 0
case $(e2e_printed_lines) in
  *"written to"*) e2e_fail "a run that saved nothing told of a write: $(e2e_printed_lines)" ;;
esac
e2e_stop

# Two saves of the resources into the same file: eight bytes each, one line.
e2e_start
e2e_open_good_save
for value in 1234 4321; do
  e2e_menu_entry "Edit Resources" 3
  e2e_wait_for "Use up or down arrows to select field."
  e2e_keys -l "$value"
  e2e_wait_for "$value"
  e2e_keys Enter
  e2e_wait_for "Do you want to save changes? (Y/N)"
  e2e_keys Y
  e2e_wait_for "$e2e_menu_text"
  e2e_keys Up Up
done
e2e_keys q
e2e_expect_terminal_put_back 0
expected="savedit: 16 bytes written to $(e2e_shown_path "$(e2e_save_path)")"
lines=$(e2e_printed_lines | grep -c "written to" || true)
[ "$lines" = 1 ] || e2e_fail "$lines lines tell of writes, not 1: $(e2e_printed_lines)"
e2e_printed_lines | grep -qxF "$expected" || e2e_fail "no line '$expected' in: $(e2e_printed_lines)"
