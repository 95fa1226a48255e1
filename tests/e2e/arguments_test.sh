#!/bin/sh
# The command line: "--help" and "--version" print to standard output and end
# with status 0, with no terminal at all; any other argument gives one line on
# standard error that names --help, nothing on standard output, and status 2.
# A help that cannot be written is a failure, status 1.
set -eu
SAVEDIT=$1
. "$(dirname "$0")/e2e_wine.sh"
DIR=$(mktemp -d "${TMPDIR:-/tmp}/savedit-arguments.XXXXXX")
trap 'rm -rf "$DIR"' EXIT

fail() {
  echo "arguments: FAILED: $*" >&2
  exit 1
}

# Runs savedit with the arguments given, no terminal on any side. Windows ends
# its lines with CR LF; they are read here without the CR.
run() {
  status=0
  e2e_run_savedit "$@" </dev/null >"$DIR/out" 2>"$DIR/err" || status=$?
  if [ -n "$E2E_WINDOWS" ]; then
    for stream in out err; do
      tr -d '\r' <"$DIR/$stream" >"$DIR/$stream-lf" && mv "$DIR/$stream-lf" "$DIR/$stream"
    done
  fi
}

run --help
[ "$status" = 0 ] || fail "--help ended with $status"
[ ! -s "$DIR/err" ] || fail "--help wrote to standard error: $(cat "$DIR/err")"
for text in "Usage: savedit [--help | --version]" "SAVEGAME/" "Keys:" "Exit status:" "byte by byte"; do
  grep -qF -- "$text" "$DIR/out" || fail "--help does not say '$text'"
done

run --version
[ "$status" = 0 ] || fail "--version ended with $status"
grep -qx 'savedit [0-9][0-9]*\.[0-9][0-9]*\.[0-9][0-9]*' "$DIR/out" ||
  fail "--version printed '$(cat "$DIR/out")'"
[ "$(wc -l <"$DIR/out")" = 1 ] || fail "--version printed more than one line"

# Each case: the arguments, separated by '|', and the one that is to be named.
for case in "-h|-h" "--HELP|--HELP" "--helpx|--helpx" "SAVEGAME|SAVEGAME" "|" \
  "--help|extra|extra" "--version|--help|--help" "extra|--help|extra"; do
  named=${case##*|}
  arguments=${case%|*}
  old_ifs=$IFS
  IFS='|'
  # shellcheck disable=SC2086
  set -- $arguments
  IFS=$old_ifs
  [ -n "$arguments" ] || set -- ""
  run "$@"
  [ "$status" = 2 ] || fail "'$arguments' ended with $status, not 2"
  [ ! -s "$DIR/out" ] || fail "'$arguments' wrote to standard output"
  [ "$(wc -l <"$DIR/err")" = 1 ] || fail "'$arguments' said more than one line: $(cat "$DIR/err")"
  grep -qF -- "'$named'" "$DIR/err" || fail "'$arguments' does not name '$named': $(cat "$DIR/err")"
  grep -qF -- "--help" "$DIR/err" || fail "'$arguments' does not point to --help"
done

# An argument with a line break and an escape sequence stays one harmless line.
run "$(printf 'a\nb\033[31m')"
[ "$status" = 2 ] || fail "a control character in the argument ended with $status"
[ "$(wc -l <"$DIR/err")" = 1 ] || fail "a line break in the argument split the message"
! grep -q "$(printf '\033')" "$DIR/err" || fail "an escape byte reached standard error"

if [ -w /dev/full ]; then
  status=0
  e2e_run_savedit --help >/dev/full 2>"$DIR/err" || status=$?
  [ "$status" = 1 ] || fail "--help into a full device ended with $status, not 1"
  [ -s "$DIR/err" ] || fail "--help into a full device said nothing"
fi
