/*
 * Sums one member's subscription and sundry receipts through two views, and refuses a deletion
 * when either sum is above zero. Both views take their range from member_, so totals sets it
 * before opening them. A failed read also refuses the deletion.
 */
#include "common/memberreceipts.h"

#include "common/opendatafile.h"
#include "common/warnings.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"

namespace qv {

MemberReceipts::MemberReceipts(fiber::Thread& t)
    : uses_(use<SubsRC>(t), use<SundryRC>(t)), subs_(use<SubsRC>(t)), sundry_(use<SundryRC>(t)) {
  subs_.order(SubsRC::Foreign_TransSUBKey);
  // The range holds the address of member_, not its value, so this object must stay where it was
  // built.
  subs_.rangeEquals({expr::Ref::of(&member_)});
  sundry_.order(SundryRC::FOREIGN_TRANSSUNKEY);
  sundry_.rangeEquals({expr::Ref::of(&member_)});
}

MemberReceipts::~MemberReceipts() = default;

bool MemberReceipts::totals(std::int32_t memberId, base::Decimal& subs, base::Decimal& sundry) {
  member_ = memberId;
  subs = sundry = base::Decimal();
  struct Part {
    db::View& v;
    const char* field;
    const char* label;
    base::Decimal& sum;
  } parts[] = {{subs_, "Amount", "SubsRC", subs}, {sundry_, "AMOUNT2", "SundryRC", sundry}};
  for (Part& part : parts) {
    std::int64_t n = 0;
    auto read = [&] {
      int rc = part.v.open();
      return rc == 0 ? part.v.totals(part.field, n, part.sum) : rc;
    };
    int rc = read();
    // A key found short of its rows is rebuilt first (the program ends when
    // the user says No): no total is shown from it.
    db::FileHandle* shortOf = nullptr;
    // One retry only: if the read after the rebuild fails too, its code leads to warning 35.
    if (rc == db::BadKeyFile && part.v.keysWhole(&shortOf) == db::BadKeyFile && shortOf) {
      part.v.close();
      RebuildDamagedKeys(*shortOf);
      rc = read();
    }
    part.v.close();
    if (rc != 0) {
      ShowFileWarning(35, part.label);
      // The sums are unusable after false: the first may be filled while the second is still zero.
      return false;
    }
  }
  return true;
}

bool RefusedForReceipts(MemberReceipts& receipts, std::int32_t memberId, bool* readFailed) {
  base::Decimal subs, sundry;
  if (!receipts.totals(memberId, subs, sundry)) {
    // Only ever set to true, so the caller must start it at false.
    if (readFailed) *readFailed = true;
    return true;
  }
  // Each sum is tested alone: 50 and -50 still refuse, though together they make zero.
  if (subs > base::Decimal(0) || sundry > base::Decimal(0)) {
    ui::message(
        "This member has current receipt transactions.||Such members can not be deleted until after the receipts "
        "|have been purged. (ie after the period end rollover)",
        "Unable to delete...", ui::Icon::Exclamation);
    return true;
  }
  return false;
}

}  // namespace qv
