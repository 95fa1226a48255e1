#!/bin/sh
# The save the native savedit writes on the keys of every_editor_keys.sh, from
# the demo saves, for the page tests (tests/web/) to compare the browser's bytes with.
#
#   native_save.sh <savedit> <make_demo_saves> <where to put the save>
if [ $# -ne 3 ]; then
  echo "usage: $0 <savedit> <make_demo_saves> <where to put the save>" >&2
  exit 2
fi
OUT=$3
set -- "$1" "$2"
. "$(dirname "$0")/e2e_lib.sh" "$@"
. "$(dirname "$0")/every_editor_keys.sh"
edit_in_every_editor
cp "$(e2e_save_path)" "$OUT"
e2e_stop
