#!/bin/sh
# with_tmux.sh <tmux> <script> [argument...]: runs an end-to-end script that
# drives savedit in tmux, with the tmux that the build found first on PATH.
# Without it ("-": the build found none) the script is not run, and the test
# is reported as skipped (status 77), so that the rest of the suite can pass
# on a system without tmux.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 <tmux | -> <script> [argument...]" >&2
  exit 2
fi
tmux=$1
shift
if [ "$tmux" = - ]; then
  echo "e2e: skipped: the build found no tmux (on Debian or Ubuntu: sudo apt install tmux)"
  exit 77
fi
if [ ! -x "$tmux" ] || [ -d "$tmux" ]; then
  echo "e2e: skipped: $tmux, the tmux the build found, is not there any more"
  exit 77
fi
PATH=$(dirname "$tmux"):$PATH
export PATH
exec "$@"
