// Test seam for the byte and text file layers: the next writes fail as on a
// full disk (code 90, "No space left on device"), so that tests can show
// what the program does when an export or a backup file cannot be written.
#pragma once

namespace qv::base {

// The next `count` writes of a byte or text file fail, writing nothing.
void failNextFileWrites(int count = 1);
void clearFileWriteFaults();
// For the writers: true when this write is to fail (and uses one up).
bool takeFileWriteFault();

}  // namespace qv::base
