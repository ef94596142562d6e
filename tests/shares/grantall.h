// A file system that grants every lock asked for and keeps none, as a share
// mounted without locks does: this program's stand-in for the C library's
// fcntl (grantall.cpp) answers every lock request with success, and every
// test for a lock with none, while granting is on.
#pragma once

namespace qv::sharetest {

void grantEveryLock(bool on);

}  // namespace qv::sharetest
