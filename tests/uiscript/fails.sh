#!/bin/sh
# fails.sh UISCRIPT SCRIPT WORKDIR: runs SCRIPT in an emptied WORKDIR and
# passes when the driver fails it (status 1) with the transcript line that
# the script's comment "# fails with: LINE" names. A comment "# with: MODE"
# runs it that way (--qt-keys).
set -u
cd "$3" && find . -mindepth 1 -delete || exit 2
mode=$(sed -n 's/^# with: //p' "$2")
"$1" $mode "$2" > transcript.txt 2>&1
rc=$?
cat transcript.txt
want=$(sed -n 's/^# fails with: //p' "$2")
if [ "$rc" != 1 ] || [ -z "$want" ] || ! grep -qxF -- "$want" transcript.txt; then
  echo "expected status 1 (got $rc) and the line: $want"
  exit 1
fi
