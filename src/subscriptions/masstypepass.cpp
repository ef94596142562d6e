// ProcessMassTypeConversion: gives the inactive members of one type, the
// tagged inactive members, or every inactive member the TO type, behind the
// progress window, after a safety copy of the member file.
//
// The copy is checked: without it there is no way back, so a failed copy
// stops the pass before anything is changed. The pass changes nothing but
// the type, a stretch of members a statement: a member another station
// edited meanwhile is changed as that station left it. A tick's stretches
// commit together.
#include <string>

#include "common/fileuses.h"
#include "common/globals.h"
#include "common/passrun.h"
#include "common/safetycopy.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "subscriptions/bulkpasses.h"
#include "subscriptions/masstype.h"
#include "subscriptions/statuspass.h"

namespace qv {

using fiber::Thread;

namespace {

constexpr const char* kSafetyCopy = "b4massud.tps";
// The progress counts the inactive members read against this many.
constexpr std::int64_t kAssumedMembers = 500;

std::string doneMessage(const MassTypeChoice& c, std::int64_t n) {
  const std::string count = std::to_string(n);
  if (c.method == "1") return count + " inactive " + c.from + " members changed" + " to " + c.to;
  if (c.method == "2") return count + " (All) inactive tagged members changed" + " to " + c.to;
  return count + " (All) inactive members have been changed" + " to " + c.to;
}

bool knownMethod(const MassTypeChoice& c) { return c.method == "1" || c.method == "2" || c.method == "3"; }

// The inactive members the method converts (an unknown method: none).
std::string converted(const MassTypeChoice& c) {
  if (c.method == "1") return "Active = 0 AND MemberType = ?2";
  if (c.method == "2") return "Active = 0 AND TagMember = 1";
  if (c.method == "3") return "Active = 0";
  return "0";
}

}  // namespace

void ProcessMassTypeConversion(Thread& t) {
  const MassTypeChoice given = t.local<MassTypeChoice>();
  const MassTypeChoice c = given.given ? given : MassTypeChoiceOfGlobals();
  auto& MBR = use<Members2>(t);
  FileUses uses(MBR);  // made when missing, so that there is a file to copy
  SafetyCopy copy(MBR, kSafetyCopy);
  if (!copy.take()) {
    GLO.MASSTYPEUPDATE.clear();
    GLO.TESTEXISTMEMBERTYPE.clear();
    return;
  }
  PassRun pass(t, "ProcessMassTypeConversion", MBR);
  pass.title = "Converting type...";
  pass.cancel = CancelButton::Absent;
  pass.progressBase = ProgressBase::Fixed;
  pass.fixedBase = kAssumedMembers;
  pass.transaction = {&MBR};
  pass.audit = "Mass M/Type Conversion";
  pass.safetyCopy = &copy;
  // The new type as the field keeps it (its width, no trailing blanks).
  MBR.MemberType = c.to;
  pass.change = {.set = "MemberType = ?1", .where = converted(c), .values = {MBR.MemberType.str(), c.from}};
  pass.end = [&](const PassCounts& counts) {
    if (knownMethod(c) && !counts.complete())
      SayPassNotComplete(counts, std::to_string(counts.written) + "  members were converted.");
    else if (knownMethod(c))
      ui::message(doneMessage(c, counts.written), "Process complete...", ui::Icon::Information);
    else
      ui::message(
          "It appears some sort of problem has occurred!|Check data, it may be necessary to restore from backup?",
          "Please note...", ui::Icon::Exclamation);
    GLO.MASSTYPEUPDATE.clear();
    GLO.TESTEXISTMEMBERTYPE.clear();
  };
  pass.run();
}

}  // namespace qv
