// Tests that follow a pass tick by tick (a record changed elsewhere while a
// given one is in hand, a failure met at a given record) make every pass
// that names no tick time of its own work one step of recordsPerTick
// records a tick, as one with a tickTime of zero does; a pass's speed then
// no longer decides where its ticks end.
#pragma once

namespace qv {

void setStepTicks(bool on);

// Tests that put a fault between the commits of a change made by stretches
// of records fix each stretch at `records` (0: sized by the pass's own
// rate, as always outside tests), so that a pass over a small file makes
// many commits, as one over a large file does.
void setStretchRecords(int records);

}  // namespace qv
