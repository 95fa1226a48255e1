#!/bin/sh
# A terminal lost without a hang-up signal ends savedit with status 1, and at
# once rather than in a busy loop: savedit starts with SIGHUP ignored (as under
# nohup), which it leaves ignored, and then its window is closed under it.
. "$(dirname "$0")/e2e_lib.sh" "$@"

e2e_new_socket
cat >"$E2E_DIR/lost.sh" <<WRAPPER
trap '' HUP
"$SAVEDIT"
echo \$? >"$E2E_DIR/status"
WRAPPER
LC_ALL=$E2E_LOCALE e2e_tmux new-session -d -s "$SESSION" -x 80 -y 25 -c "$GAME_DIR" \
  "sh $E2E_DIR/lost.sh"
e2e_wait_for "$e2e_chooser_text"
e2e_tmux kill-server
e2e_wait_file "$E2E_DIR/status"
[ "$(cat "$E2E_DIR/status")" = 1 ] ||
  { echo "e2e: FAILED: savedit ended with $(cat "$E2E_DIR/status"), not 1" >&2; exit 1; }
