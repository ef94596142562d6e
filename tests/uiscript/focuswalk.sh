#!/bin/sh
# focuswalk.sh UISCRIPT SCRIPT WORKDIR: for each picture the look script
# takes, runs it under the Qt backend up to that picture in an emptied
# WORKDIR and walks the current window there with real Tab and Shift+Tab
# keys (uiscript --focus-walk N). Passes when every walk holds.
set -u
shots=$(grep -c '^shot ' "$2")
status=0
n=1
while [ "$n" -le "$shots" ]; do
  (cd "$3" && find . -mindepth 1 -delete && mkdir data && cd data && "$1" --focus-walk "$n" "$2") || status=1
  n=$((n + 1))
done
exit $status
