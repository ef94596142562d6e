// The member type in-use checks: before a type is deleted, one pass over the
// subscription receipts and one over the members look for the type. Each
// runs behind its progress window on the caller's thread and leaves an
// audit record.
#include <functional>
#include <string>

#include "common/audit.h"
#include "common/passrun.h"
#include "data/members.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/reftables.h"
#include "runtime/db/view.h"
#include "runtime/fiber/thread.h"

namespace qv {

namespace {

// One check: counts the records `counts` accepts over the view `order`
// sets. The answer is "in use" unless the whole file was read and nothing
// counted: a scan cut short by Cancel or an error has not seen the records
// further on, and deleting a type still in use would leave members and
// receipts naming a type that no longer exists.
template <class R>
bool typeInUse(fiber::Thread& t, const char* procedure, const char* title, const char* fileName, const char* auditText,
               const db::KeyDecl& order, std::function<bool(const R&)> counts) {
  auto& file = use<R>(t);
  std::int64_t found = 0;
  bool wholeFile = false;
  PassRun pass(t, procedure, file);
  pass.title = title;
  pass.recordsPerTick = 25;
  pass.fileLabel = fileName;
  pass.order = {.key = &order};
  pass.record = [&] {
    if (counts(file)) ++found;
    return PassStep::skip();
  };
  pass.end = [&](const PassCounts& c) {
    wholeFile = c.end == PassCounts::End::Completed;
    WriteAuditRecord(auditText);
  };
  pass.run();
  return found > 0 || !wholeFile;
}

}  // namespace

bool ProcessTypeInUseReceipts(fiber::Thread& t, std::string_view memberType) {
  std::string type(memberType);
  // A cancelled receipt (amount 0) does not hold the type.
  return typeInUse<SubsRC>(t, "ProcessTypeInUseReceipts", "Checking receipts...", "SubsRC", "Del Type test2",
                           SubsRC::ReceiptNumberKey,
                           [&](const SubsRC& REC) { return REC.MemberType == type && REC.Amount > 0; });
}

bool ProcessTypeInUseMembers(fiber::Thread& t, std::string_view memberType) {
  std::string type(memberType);
  // Every member counts, active or not.
  return typeInUse<Members2>(t, "ProcessTypeInUseMembers", "Checking members...", "Members2", "Del Type test1",
                             Members2::TypeKey, [&](const Members2& MBR) { return MBR.MemberType == type; });
}

}  // namespace qv
