// The records of the CSV exports, built from the records they describe:
// pure functions on the buffers, so that the exports' byte rules are tested
// without a window.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "data/csvfiles.h"
#include "data/members.h"
#include "data/receipts.h"
#include "runtime/base/decimal.h"

namespace qv::csvexport {

// The field choice of the member export (the field selection window's
// globals, taken once when the run starts).
struct FieldChoice {
  bool memberNumber = false, memberType = false, lastName = false, firstName = false;
  bool title = false, initials = false, formatName = false, address = false;
  std::string nameFormat{};  // "1".."5"; anything else: no formatted name
  std::string validFrom{}, validTo{};
  static FieldChoice fromGlobals();
};

// The member's name in one of the five formats; empty for any other format.
std::string FormattedName(const Members2& m, std::string_view format);

// Fills every field of the export record from the member and the choice.
void FillExportRecord(EXP& rec, const Members2& m, const FieldChoice& choice);

// Fills the mail-merge record; fee is the type's fee, none when no type
// matched (the fee field is then empty).
void FillMergeRecord(MER& rec, const Members2& m, const std::optional<base::Decimal>& fee);
// The same with the fee already written as MergeFee writes it (empty: none).
void FillMergeRecord(MER& rec, const Members2& m, std::string_view feeText);
void FillMergeHeader(MER& rec);

// "$ 120.00": the fee right-aligned in eight characters, or whole when it
// does not fit in them.
std::string MergeFee(const base::Decimal& fee);

void FillEmailRecord(EXPM& rec, const Members2& m);
void FillEmailHeader(EXPM& rec);

// The receipts file's optional first line and one line per receipt,
// without the line end.
std::string ReceiptsHeaderLine();
std::string ReceiptLine(const SubsRC& r);

}  // namespace qv::csvexport
