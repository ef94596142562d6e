// Reads of the presence file that fail, as a share's do after its server
// restarted or a disk falters: this program's stand-in for the C library's
// pread (readfault.cpp) answers the next `count` reads of a file named
// running-lock with the error `err`, or with half the bytes asked for when
// `err` is 0; or holds them, as a stalled share does (and its stand-in for
// pwrite holds writes).
#pragma once

namespace qv::sharetest {

void failRunningLockReads(int err, int count);
// The next `count` reads of the presence file, after `passing` more that
// are let through, are held `ms` before they are made, as a share that
// stops answering holds them.
void holdRunningLockReads(int ms, int count, int passing = 0);
// The same for the next write of the presence file: it lands `ms` later,
// on whatever the file holds then.
void holdRunningLockWrite(int ms);
// The next `count` reads of any data file (*.tps) are held `ms` before they
// are made: with the above, a share that stops answering altogether.
void holdDataReads(int ms, int count);
// Reads still to fail.
int runningLockReadsToFail();

}  // namespace qv::sharetest
