#!/bin/sh
# Says which of the build's prerequisites is missing, rather than letting the
# build fail obscurely later.
missing=""
for tool in g++ cmake tmux; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ ! -f /usr/include/gtest/gtest.h ] && [ ! -f /usr/local/include/gtest/gtest.h ]; then
  missing="$missing libgtest-dev"
fi
if [ -n "$missing" ]; then
  echo "savedit needs:$missing (on Debian or Ubuntu: sudo apt install g++ cmake libgtest-dev tmux)" >&2
  exit 1
fi
