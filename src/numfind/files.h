// The free-number utility's own data files: the register of used and free
// member numbers and the list of candidate numbers it is built from. The
// copy of the member file it reads (TEMPMEM) is declared with the members.
#pragma once
#include <cstdint>

#include "runtime/base/date.h"
#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv::numfind {

// One record per number of the chosen range: "Free", or whose it is.
struct UNUSED {
  QV_DB_RECORD(UNUSED, "UNU", "unused.tps");
  QV_FIELD(MemberNumber, std::int32_t);
  QV_FIELD(ClipName, base::FixedText<50>);
  QV_FIELD(FILECREATED, base::Date);   // the day the build wrote the record
  QV_FIELD(ACTIVEYN, std::uint8_t);    // 1 an active member's number
  QV_KEY(MEMNUMKEY, db::Dup, "MemberNumber");
};

// The candidate numbers (1 to 9999 as delivered); never written here.
struct DUMMY {
  QV_DB_RECORD(DUMMY, "DUM", "dummy.tps");
  QV_FIELD(MEMBERNUMBER, std::int32_t);
  QV_FIELD(LASTNAME, base::FixedText<25>);
  QV_FIELD(FIRSTNAME, base::FixedText<20>);
  QV_FIELD(SALUTATION, base::FixedText<4>);
  // Lists number 0 too: a build walks every candidate.
  QV_KEY(KEYMEMBERNUMBER, db::Dup | db::IncludeBlank, "MEMBERNUMBER");
};

}  // namespace qv::numfind
