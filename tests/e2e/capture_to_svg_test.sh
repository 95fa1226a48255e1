#!/bin/sh
# tools/capture_to_svg turns a tmux capture with colours into an 80x25 SVG:
# the highlight's light cyan and a background show as the PC palette's
# colours, text is escaped for XML, no escape byte gets through, and a row
# longer than 80 columns is cut. Without Python 3 the test is skipped (77).
set -eu
TOOL=$(dirname "$0")/../../tools/capture_to_svg
command -v python3 >/dev/null 2>&1 || { echo "capture_to_svg: no python3, skipped"; exit 77; }

fail() {
  echo "capture_to_svg: FAILED: $*" >&2
  exit 1
}

long=$(printf '%85s' '' | tr ' ' 'x')
svg=$(printf '\033[96mShow Map\033[39m <a&b>\n\033[44mB\033[0m \033[1 q\033[1mbold\n%s\n' "$long" | "$TOOL")

expect() { case $svg in *"$1"*) ;; *) fail "the SVG lacks: $1" ;; esac; }
expect 'width="720" height="450"'
expect 'fill="#55ffff">Show</text>'
expect 'fill="#aaaaaa">&lt;a&amp;b&gt;</text>'
expect 'y="18" width="9" height="18" fill="#0000aa"/>'
expect 'fill="#ffffff">bold</text>'
expect ">$(printf '%80s' '' | tr ' ' 'x')</text>"
case $svg in *"$long"*) fail "a row longer than 80 columns was not cut" ;; esac
printf '%s' "$svg" | grep -q "$(printf '\033')" && fail "an escape byte reached the SVG"
printf '%s' "$svg" | grep -q 'q' && fail "a sequence that is not a colour left a piece behind"
exit 0
