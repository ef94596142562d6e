/*
 * Turns club, member and member-type records into the texts and amounts that invoice pages and the
 * e-mail list carry. The tax number check runs from invoiceTaxNumberValid through taxNumberValid
 * to taxNumberValue, while the printed number skips that path and keeps its whole text. TypeFees
 * answers from the table its read() filled, so a run reads the types before it asks for a fee or
 * an exemption. Messages and file writes are left to the callers.
 */
#include "subscriptions/taxinvoicerules.h"

#include <cctype>

#include "data/gst.h"
#include "data/memberlines.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"

namespace qv {

namespace {

std::string cut(std::string_view s, std::size_t width) { return std::string(base::clip(cutName(s, width))); }

}  // namespace

std::string invoiceNumber(std::int32_t memberNumber) { return "100" + std::to_string(memberNumber); }

std::int64_t taxNumberValue(std::string_view number) {
  std::size_t i = 0;
  while (i < number.size() && number[i] == ' ') ++i;
  bool negative = false;
  if (i < number.size() && number[i] == '-') negative = true, ++i;
  std::int64_t value = 0;
  // Once the value reaches 1,000,000,000,000,000 further digits are passed over, so it never
  // exceeds 16 digits and cannot overflow. The cast is needed because isdigit is undefined for
  // negative char values.
  for (; i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])); ++i)
    if (value < 1'000'000'000'000'000) value = value * 10 + (number[i] - '0');
  return negative ? -value : value;
}

bool taxNumberValid(std::string_view number) {
  std::string_view clipped = base::clip(number);
  return taxNumberValue(clipped) >= 1 && clipped != "000-000-000";
}

std::string invoiceTaxNumber(const ClubData& club) { return std::string(base::clip(club.GST.str())); }

bool invoiceTaxNumberValid(const ClubData& club) { return taxNumberValid(cut(club.GST.str(), 12)); }

std::string taxNumberLine(const base::Decimal& rate, std::string_view number) {
  std::string clipped(base::clip(number));
  // The units carry one decimal place: 100 is 10.0, 150 is 15.0 and 125 is 12.5.
  if (rate == base::Decimal::fromUnits(100, 1)) return "ABN Number: " + clipped;
  if (rate == base::Decimal::fromUnits(150, 1) || rate == base::Decimal::fromUnits(125, 1))
    return "GST Number: " + clipped;
  return {};
}

ClubBlock clubBlock(const ClubData& club) {
  ClubBlock b{club.POSTALADD1.str(), club.POSTALADD2.str(),
              std::string(club.POSTTOWN.str()) + " " + std::string(club.ZIPCODE.str())};
  b.postTown = cut(b.postTown, 40);
  if (b.postal2.empty()) {
    b.postal2 = b.postTown;
    b.postTown.clear();
  }
  return b;
}

InvoiceAddress invoiceAddress(const Members2& m, bool titles, bool ignoreAltName) {
  InvoiceAddress a;
  if (!m.AltAddressName.empty() && !ignoreAltName) {
    a.name = m.AltAddressName.str();
  } else {
    a.name = nameInitial(m.FirstName.str()) + ". " + std::string(m.LastName.str());
    if (titles) a.name = std::string(m.SALUTATION.str()) + " " + a.name;
  }
  a.name = cut(a.name, 45);
  a.line1 = cut(std::string(m.ADDRESS.str()), 30);
  a.line2 = cut(std::string(m.ADDRESS2.str()), 30);
  // The state as stored, three characters wide.
  std::string town(m.CITY.str());
  // The state keeps its three places, so Perth, WA and 6000 give "Perth, WA  6000" with two blanks
  // before the post code.
  town += m.STATECODE.empty() ? " " : ", ";
  a.line3 = cut(town + fitName(m.STATECODE.str(), 3) + " " + std::string(m.ZIPCODE.str()), 30);
  if (a.line2.empty()) {
    a.line2 = a.line3;
    a.line3.clear();
  }
  return a;
}

base::Decimal TypeFees::fee(const Members2& m, bool useOverride) const {
  const base::Decimal override = m.SubOverride.value();
  // An override of zero counts as none, so it cannot waive a fee: the type's own fee is used.
  if (useOverride && !override.isZero()) return override;
  // An unmatched type yields 0.00, which the invoice runs count as a zero total and do not print.
  const base::Decimal* fee = fees_.exact(m.MemberType.str());
  return fee ? *fee : base::Decimal::fromUnits(0, 2);
}

bool TypeFees::exempt(const Members2& m) const { return fees_.exactGst(m.MemberType.str()) == kGstExempt; }

// Only fills the record; the caller adds it to the list.
void fillInvoiceLine(INV& line, const Members2& m, std::string_view invoiceNo, base::Date date,
                     const base::Decimal& total) {
  line.MEMBERNUMBER = std::to_string(m.MemberNumber);
  line.MEMTYPE = m.MemberType;
  line.FIRSTLASTNAME = std::string(m.FirstName.str()) + " " + std::string(m.LastName.str());
  line.EMAILADRRESS = m.EmailAddress.str();
  line.INVNO = invoiceNo;
  line.INVDATE = base::format(std::int64_t{date}, "@D17B");
  line.INVTOTAL = total;
}

std::string plainAmount(const base::Decimal& amount) {
  std::string s = amount.round(2).toString();
  // Zeros are stripped only behind a decimal point, otherwise "100" would shrink to "1". "13.10"
  // becomes "13.1", and "13.00" loses its zeros and then the point.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative amount can round to zero and keep its sign.
  return s == "-0" ? "0" : s;
}

}  // namespace qv
