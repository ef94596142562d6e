// The bulk changes of the member file outside the rollover steps: the status
// override that makes every member active, the mass member-type update
// (check list, method window, pass), the removal of every subscription fee
// override, and the report of the members who have one.
#pragma once

namespace qv::fiber {
class Thread;
}

namespace qv {

void Win_WarnToActiveStatus(fiber::Thread& t);
void ProcessInactiveToActive(fiber::Thread& t);

void Win_WarnConvertmemType(fiber::Thread& t);
void Win_MassTypeUpdate(fiber::Thread& t);
void ProcessMassTypeConversion(fiber::Thread& t);

void ProcessZeroOverrides(fiber::Thread& t);
void Rpt_MemHasSubOverride(fiber::Thread& t);

}  // namespace qv
