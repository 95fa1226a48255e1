#!/bin/sh
# with_wine.sh <prefix> <command> [argument...]: runs the command with Wine's
# server kept up for the Wine prefix (made when missing), so that every Windows
# program the command starts under Wine starts warm, in a few hundredths of a
# second rather than seconds; at the end it stops that server, and with it
# whatever still runs in the prefix. Ends with the command's status.
#
# Wine's background services are started first and apart, their output going
# nowhere: started by the first program of a test run instead, they would hold
# that program's output pipe open, and ctest would wait on it until its timeout.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 <wine prefix> <command> [argument...]" >&2
  exit 2
fi
mkdir -p "$1"
WINEPREFIX=$(cd "$1" && pwd -P)
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
shift

wine64=
for candidate in /usr/lib/wine/wine64 /usr/lib64/wine/wine64 "$(command -v wine64 || true)"; do
  [ -x "$candidate" ] && wine64=$candidate && break
done
[ -n "$wine64" ] || { echo "with_wine.sh: no wine64 loader (apt install wine64)" >&2; exit 1; }
command -v wineserver >/dev/null 2>&1 || { echo "with_wine.sh: no wineserver (apt install wine)" >&2; exit 1; }

trap 'wineserver -k >/dev/null 2>&1 || true; wineserver -w >/dev/null 2>&1 || true' EXIT
trap 'exit 1' INT TERM HUP
# A server already up for the prefix (status 2) serves as well.
wineserver -p || [ $? = 2 ]
"$wine64" wineboot </dev/null >/dev/null 2>&1
status=0
"$@" || status=$?
exit "$status"
