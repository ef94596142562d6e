// The rules the tax invoices, their batch summary and the statement share:
// the invoice number, the club's tax number and its line, the club's postal
// block, the member's name and address lines of an invoice, the fee a run
// invoices and the e-mail list line. Pure functions on records, apart from
// the pages.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/typefees.h"
#include "data/club.h"
#include "data/csvfiles.h"
#include "data/lookups.h"
#include "data/members.h"
#include "runtime/base/decimal.h"
#include "runtime/db/file.h"

namespace qv {

// "100" followed by the member number without leading zeros (7: "1007").
std::string invoiceNumber(std::int32_t memberNumber);
// The room an invoice number takes whatever the member number: "100" and
// the widest whole number a member number holds, its sign included.
inline constexpr int kInvoiceNumberChars = 3 + 11;
inline constexpr const char* kInvoiceNumberPicture = "@s14";

// The value of a tax number as its leading characters read: blanks
// skipped, a minus sign taken, then digits up to the first other character
// ("123-456-789" is 123, "12 345 678 901" is 12, "GST123" is 0).
std::int64_t taxNumberValue(std::string_view number);
// Whether a club's tax number may go on an invoice: a value of at least 1
// and not "000-000-000".
bool taxNumberValid(std::string_view number);
// The tax number an invoice prints: the club's whole number as typed (an
// ABN with its separators takes 14 characters).
std::string invoiceTaxNumber(const ClubData& club);
// Whether the club's tax number may go on an invoice: taxNumberValid of its
// first 12 characters.
bool invoiceTaxNumberValid(const ClubData& club);
// "GST Number: " (at 15.0 and 12.5) or "ABN Number: " (at 10.0) and the
// number; blank at any other rate.
std::string taxNumberLine(const base::Decimal& rate, std::string_view number);

// The club's postal lines on invoices and statements: the town line (town,
// one blank, post code) moves up into a blank second address line.
struct ClubBlock {
  std::string postal1, postal2, postTown;
};
ClubBlock clubBlock(const ClubData& club);

// The member's name and address on an invoice: the title (when titles are
// on), the first initial and the last name, or the alternative address
// name unless the selection ignores it; the town line with the state, each
// line cut to 30 characters, and a blank second line closed up.
struct InvoiceAddress {
  std::string name, line1, line2, line3;
};
InvoiceAddress invoiceAddress(const Members2& m, bool titles, bool ignoreAltName);

// The subscription fees of the member types, read once for a run; a
// member's type matches a record only exactly (letter case and blanks
// count).
class TypeFees {
 public:
  // 0, or the file layer's code of the failed read.
  int read(db::File<MTypes>& TYP) { return fees_.read(TYP); }
  // The type's fee, 0 when no record matches; with `useOverride`, a non-zero
  // override in its place.
  base::Decimal fee(const Members2& m, bool useOverride) const;
  // Whether the type whose fee fee() takes is exempt from GST (an override
  // stands in for that type's fee, so it carries none either).
  bool exempt(const Members2& m) const;

 private:
  MemberTypeFees fees_;
};

// The e-mail list line of one printed invoice.
void fillInvoiceLine(INV& line, const Members2& m, std::string_view invoiceNo, base::Date date,
                     const base::Decimal& total);

// A money amount as a plain number without trailing zeros ("13.04", "13.1",
// "0").
std::string plainAmount(const base::Decimal& amount);

}  // namespace qv
