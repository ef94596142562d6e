// Kill points for the kill harness: every step by which a process changes
// what is on disk (a write, sync, truncate, rename, link or unlink of a
// file) is counted, and the process can be made to die by SIGKILL just
// before a chosen one, as if killed there from outside. The steps are the
// system calls themselves, taken in by this test program in front of the C
// library, so the record layer, SQLite and the byte and text files are
// stopped alike without a seam of their own.
#pragma once

namespace qv::killtest {

// From now on count the steps, and die before step n (0 the first); n < 0
// only counts.
void arm(long n);
// Stops counting; the number of steps taken since arm().
long disarm();

// Renames and links as a file system answers them that refuses renameat2's
// flags (RENAME_NOREPLACE: the network clients, many user-space file
// systems) with EINVAL, and with it, where asked, hard links with EPERM.
// A refused call changes nothing and is no step.
enum class Refusal { None, Flags, FlagsAndLinks };
void refuseRenames(Refusal r);

// Calls `f` with the descriptor before each fsync of a regular file, armed
// or not (nullptr: none); a sync `f` makes itself does not call it again.
// An errno `f` returns fails the sync with it, as a disk that cannot take
// the bytes fails it (0: the sync goes ahead).
void onSync(int (*f)(int fd));

}  // namespace qv::killtest
