# One script of keys that edits and saves in every editor of the open demo
# save (arrows, Page Down, typed numbers with a Backspace, Space, a name, Y),
# for the tests that compare the saves of two builds: savedit.exe under Wine
# (windows_same_saves_test.sh) and the browser edition (tests/web/), whose
# page tests type the same keys. Sourced after e2e_lib.sh.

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

