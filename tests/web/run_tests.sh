#!/bin/sh
# run_tests.sh <site folder> <native build>: the page tests in headless
# Chromium and Firefox, on the demo saves of the native build's
# make_demo_saves, with the native savedit's save on the same keys
# (tests/e2e/native_save.sh) to compare the browser's saves with.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 <site folder> <native build>" >&2
  exit 2
fi
site=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/savedit-web-tests.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$native/make_demo_saves" "$scratch/game" >/dev/null
"$here/../e2e/native_save.sh" "$native/savedit" "$native/make_demo_saves" "$scratch/native.SAV"
cd "$here"
SAVEDIT_SITE=$site SAVEDIT_DEMO_SAVES=$scratch/game/SAVEGAME SAVEDIT_NATIVE_SAVE=$scratch/native.SAV \
  node --test --test-concurrency=1 ./*.test.mjs
