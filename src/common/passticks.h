// Tests that follow a pass tick by tick (a record changed elsewhere while a
// given one is in hand, a failure met at a given record) make every pass
// that names no tick time of its own work one step of recordsPerTick
// records a tick, as one with a tickTime of zero does; a pass's speed then
// no longer decides where its ticks end.
#pragma once

namespace qv {

void setStepTicks(bool on);

}  // namespace qv
