#!/usr/bin/env bash
# Runs the backup and restore tests of the given test program where /proc is
# not mounted (a container or a chroot without it): the folders a run holds
# are reached by their descriptors alone. Skipped (77) where this machine
# gives no mount namespace of its own.
#   noproc.sh TEST_PROGRAM
set -u
prog="${1:?test program}"
# The leak checker of a sanitizer build reads /proc for the process's memory
# map: with /proc hidden it cannot work, and stops the program it watches.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unshare -m true 2>/dev/null || { echo "noproc: no mount namespace here, skipped"; exit 77; }
exec unshare -m sh -c '
  mount -t tmpfs none /proc 2>/dev/null || { echo "noproc: /proc cannot be hidden, skipped"; exit 77; }
  exec "$0" --gtest_filter="Restoring.*:SharedFolder.*:Unattended.*:BackupRun.*"' "$prog"
