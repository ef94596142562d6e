#!/usr/bin/env bash
# Runs the backup and restore tests of the given test program where /proc is
# not mounted (a container or a chroot without it): the folders a run holds
# are reached by their descriptors alone. Skipped (77) where this machine
# gives no mount namespace of its own.
#   noproc.sh TEST_PROGRAM [SANITIZED]
set -u
prog="${1:?test program}"
# A sanitizer build's runtime reads its options from /proc/self/environ and
# the leak checker reads the process's threads there: with /proc hidden it
# stops every program it watches, whatever the options say. The plain build
# runs these.
if [ "${2:-0}" = 1 ]; then
  echo "noproc: a sanitizer build needs /proc, skipped (the plain build runs these)"
  exit 77
fi
unshare -m true 2>/dev/null || { echo "noproc: no mount namespace here, skipped"; exit 77; }
exec unshare -m sh -c '
  mount -t tmpfs none /proc 2>/dev/null || { echo "noproc: /proc cannot be hidden, skipped"; exit 77; }
  exec "$0" --gtest_filter="Restoring.*:SharedFolder.*:Unattended.*:BackupRun.*"' "$prog"
