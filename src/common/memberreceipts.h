// The receipt totals of one member, read from the receipt files as they are
// now, and the test that keeps a member with receipts from being deleted.
// The member browse shows the totals; every window that deletes a member
// makes the same test.
//
//   MemberReceipts receipts(t);                // uses this thread's receipt files
//   if (RefusedForReceipts(receipts, MBR.MemberID)) return;
#pragma once
#include <cstdint>

#include "common/fileuses.h"
#include "runtime/base/decimal.h"
#include "runtime/db/view.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

class MemberReceipts {
 public:
  // Holds this thread's SubsRC and SundryRC in use while it lives.
  explicit MemberReceipts(fiber::Thread& t);
  ~MemberReceipts();
  MemberReceipts(const MemberReceipts&) = delete;
  MemberReceipts& operator=(const MemberReceipts&) = delete;

  // The member's subscription and sundry receipts, in exact decimals, over
  // the member's range of the receipt keys. False after standard warning 35
  // naming the file that could not be read.
  bool totals(std::int32_t memberId, base::Decimal& subs, base::Decimal& sundry);

 private:
  FileUses uses_;
  db::View subs_, sundry_;
  std::int32_t member_ = 0;
};

// The delete test: true when the member has receipts above zero (after the
// "Unable to delete..." box) or the receipts could not be read (after
// warning 35, `readFailed` set).
bool RefusedForReceipts(MemberReceipts& receipts, std::int32_t memberId, bool* readFailed = nullptr);

}  // namespace qv
