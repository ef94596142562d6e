// Reads of the presence file that fail, as a share's do after its server
// restarted or a disk falters: this program's stand-in for the C library's
// pread (readfault.cpp) answers the next `count` reads of a file named
// running-lock with the error `err`, or with half the bytes asked for when
// `err` is 0.
#pragma once

namespace qv::sharetest {

void failRunningLockReads(int err, int count);
// Reads still to fail.
int runningLockReadsToFail();

}  // namespace qv::sharetest
