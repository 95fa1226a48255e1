#!/bin/sh
# Without a terminal on standard input or output savedit says so on standard
# error and ends with status 1, drawing nothing.
. "$(dirname "$0")/e2e_lib.sh" "$@"

for redirect in input output; do
  status=0
  if [ "$redirect" = input ]; then
    (cd "$GAME_DIR" && e2e_run_savedit </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err") || status=$?
  else
    (cd "$GAME_DIR" && e2e_run_savedit >"$E2E_DIR/out" 2>"$E2E_DIR/err") || status=$?
  fi
  [ "$status" = 1 ] || e2e_fail "with no terminal on $redirect the status is $status, not 1"
  [ -s "$E2E_DIR/err" ] || e2e_fail "with no terminal on $redirect nothing was said on stderr"
  [ ! -s "$E2E_DIR/out" ] || e2e_fail "with no terminal on $redirect something was drawn"
done
