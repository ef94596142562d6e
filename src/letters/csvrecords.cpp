/*
 * Turns one member or one receipt into the contents of a CSV row; no file is opened or written
 * here. For members, the caller passes a record that is filled in place, and can be used again for
 * the next row because old contents are overwritten or cleared. Receipts come back as finished
 * lines of text. The choices for the member export are copied from GLO once, and FillExportRecord
 * works from that copy.
 */
#include "letters/csvrecords.h"

#include <charconv>

#include "common/globals.h"
#include "data/memberlines.h"
#include "runtime/base/csv.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"

namespace qv::csvexport {

using base::clip;

// A setting counts as chosen only when it is exactly 1. The result is a copy, so later changes to
// GLO do not reach it.
FieldChoice FieldChoice::fromGlobals() {
  FieldChoice c;
  c.memberNumber = GLO.MEMBERNUMBERCSV == 1;
  c.memberType = GLO.MEMBERTYPECSV == 1;
  c.lastName = GLO.LASTNAMECSV == 1;
  c.firstName = GLO.FIRSTNAMECSV == 1;
  c.title = GLO.SALUTATIONCSV == 1;
  c.initials = GLO.MIDDLENAMECSV == 1;
  c.formatName = GLO.FORMATNAME == 1;
  c.address = GLO.ADDRESSCSV == 1;
  // Trailing blanks must go, because FormattedName compares the whole text with "1" to "5".
  c.nameFormat = std::string(clip(GLO.NAMEFORMATCSV.str()));
  c.validFrom = GLO.VALIDFROMCSV.str();
  c.validTo = GLO.VALIDTOCSV.str();
  return c;
}

namespace {

// The first character of a text, empty when that is a blank (or none).
std::string initialOf(std::string_view s) {
  std::string c = nameInitial(s);
  return c == " " ? std::string() : c;
}

}  // namespace

// For Ms Anna Maria Berg, format 1 gives "Anna M. Berg", 2 gives "A. M. Berg", 3 gives "Ms  Anna
// M. Berg" and 5 gives "Berg, Ms A. M.". Without a middle name its initial and full stop drop out.
// Any other format gives an empty name.
std::string FormattedName(const Members2& m, std::string_view format) {
  const std::string first(clip(m.FirstName.str())), last(clip(m.LastName.str()));
  const std::string title(clip(m.SALUTATION.str()));
  const std::string F = initialOf(m.FirstName.str()), M = initialOf(m.MIDDLENAME.str());
  const bool initials = !clip(m.MIDDLENAME.str()).empty();
  if (format == "1") return initials ? first + " " + M + ". " + last : first + " " + last;
  if (format == "2") return initials ? F + ". " + M + ". " + last : F + ". " + last;
  if (format == "3") return initials ? title + "  " + first + " " + M + ". " + last : title + "  " + first + " " + last;
  if (format == "4") return initials ? title + "  " + F + ". " + M + ". " + last : title + "  " + F + ". " + last;
  if (format == "5") return initials ? last + ", " + title + " " + F + ". " + M + "." : last + ", " + title + " " + F + ".";
  return {};
}

namespace {

// A chosen field takes its text, into the room the record's text already
// has; one not chosen is blank.
template <class Text>
void setChosen(Text& field, bool chosen, std::string_view text) {
  // Clearing matters as much as filling: the record may still hold the previous member's text.
  if (chosen)
    field = text;
  else
    field.clear();
}

}  // namespace

// Fills every field in turn, then lets the formatted name replace the separate ones. The address
// lines are cleared first because they are filled only when the address is chosen.
void FillExportRecord(EXP& rec, const Members2& m, const FieldChoice& c) {
  rec.FORMATTEDNAME.clear();
  rec.ADD1.clear();
  rec.ADD2.clear();
  rec.ADD3.clear();
  setChosen(rec.LASTNAME, c.lastName, m.LastName.str());
  setChosen(rec.FIRSTNAME, c.firstName, m.FirstName.str());
  setChosen(rec.SALUTATION, c.title, m.SALUTATION.str());
  setChosen(rec.MIDDLENAME, c.initials, base::firstChars(m.MIDDLENAME.str(), 3));
  if (c.address) {
    const std::string cityLine = std::string(clip(m.CITY.str())) + "  " + m.ZIPCODE.str();
    rec.ADD1 = m.ADDRESS.str();
    const bool second = !clip(m.ADDRESS2.str()).empty();
    // The town moves up when there is no second address line: "Leeds  LS1" then goes into ADD2 and
    // ADD3 stays blank. With a second line, that takes ADD2 and the town goes into ADD3.
    rec.ADD2 = second ? std::string_view(m.ADDRESS2.str()) : std::string_view(cityLine);
    setChosen(rec.ADD3, second, cityLine);
  }
  setChosen(rec.MEMBERTYPE, c.memberType, m.MemberType.str());
  char number[16];
  const auto written = std::to_chars(number, number + sizeof number, m.MemberNumber);
  // to_chars writes no closing null, so the length comes from the end pointer it returns.
  setChosen(rec.MEMBERID, c.memberNumber, std::string_view(number, std::size_t(written.ptr - number)));
  rec.DATEVALIDFROM = c.validFrom;
  rec.DATEVALIDTO = c.validTo;
  // Must come after the separate names are set, or they would be filled again beside the formatted
  // one.
  if (c.formatName) {
    // The formatted name stands in for the separate name fields.
    rec.LASTNAME.clear();
    rec.FIRSTNAME.clear();
    rec.SALUTATION.clear();
    rec.MIDDLENAME.clear();
    rec.FORMATTEDNAME = FormattedName(m, c.nameFormat);
  }
}

std::string MergeFee(const base::Decimal& fee) {
  // 10000.00 with its $ sign needs nine characters, one more than this picture has, and comes back
  // as #s. The wider picture below pads on the left, hence the trim.
  std::string text = base::format(fee, "@N$8.2");
  if (text.find('#') == std::string::npos) return text;
  // A fee of ten thousand or more does not fit the eight characters;
  // a row of #s would lose it, so it is written whole, ungrouped as the
  // picture writes a thousand.
  return std::string(base::leftTrim(base::format(fee, "@N$_16.2")));
}

// No fee at all gives an empty text, while a fee of zero is still formatted as an amount.
void FillMergeRecord(MER& rec, const Members2& m, const std::optional<base::Decimal>& fee) {
  FillMergeRecord(rec, m, fee ? MergeFee(*fee) : std::string());
}

void FillMergeRecord(MER& rec, const Members2& m, std::string_view feeText) {
  const std::string_view first = clip(m.FirstName.str()), last = clip(m.LastName.str());
  const std::string_view title = clip(m.SALUTATION.str());
  const std::string initial = nameInitial(m.FirstName.str(), " ");
  // Each joined field is made in one buffer and copied into its field.
  std::string joined;
  // Room for the longest of the joins below, so the buffer need not grow between them.
  joined.reserve(first.size() + last.size() + title.size() + initial.size() + 16);
  // The view returned points into the shared buffer and holds only until the next call, so each
  // result must be stored before another join is made.
  auto join = [&joined](auto... parts) -> std::string_view {
    joined.clear();
    (joined.append(parts), ...);
    return joined;
  };
  rec.NAMEFORMAT1 = join(first, " ", last);
  rec.NAMEFORMAT2 = join(title, " ", initial, ". ", last);
  rec.NAMEFORMAT3 = join(title, " ", first, " ", last);
  rec.POSTALADD1 = m.ADDRESS.str();
  rec.POSTALADD2 = m.ADDRESS2.str();
  rec.POSTTOWN = m.CITY.str();
  rec.POSTCODE = m.ZIPCODE.str();
  rec.FIRSTNAME_ONLY = first;
  rec.LASTNAME_ONLY = last;
  rec.FIRSTNAME_LASTNAME = join(first, " ", last);
  rec.DEAR_FIRSTNAME = join("Dear ", first);
  // Without a title the greeting falls back to the general one; with one it reads like "Dear Ms
  // Berg".
  rec.DEAR_TITLE_LASTNAME = title.empty() ? std::string_view("Dear Sir/Madam,") : join("Dear ", title, " ", last);
  rec.MEMBERTYPE = m.MemberType.str();
  rec.SUBSCRIPTIONFEE = feeText;
  char number[16];
  const auto written = std::to_chars(number, number + sizeof number, m.MemberNumber);
  rec.MEMBERNUMBER = std::string_view(number, std::size_t(written.ptr - number));
}

// The column names travel in an ordinary MER record, so each must sit in the field that
// FillMergeRecord fills with that value.
void FillMergeHeader(MER& rec) {
  rec.NAMEFORMAT1 = "To_First_LastName";
  rec.NAMEFORMAT2 = "To_Title_Initial_LastName";
  rec.NAMEFORMAT3 = "To_Title_First_LastName";
  rec.POSTALADD1 = "Address1";
  rec.POSTALADD2 = "Address2";
  rec.POSTTOWN = "City_Town";
  rec.POSTCODE = "Post_code";
  rec.FIRSTNAME_ONLY = "FirstName";
  rec.LASTNAME_ONLY = "LastName";
  rec.FIRSTNAME_LASTNAME = "First_LastName";
  rec.DEAR_FIRSTNAME = "Dear_FirstName";
  rec.DEAR_TITLE_LASTNAME = "Dear_Title_LastName";
  rec.MEMBERTYPE = "Member_Type";
  rec.SUBSCRIPTIONFEE = "$_Subs";
  rec.MEMBERNUMBER = "M_No";
}

// Only the first name is clipped, so that a single blank parts it from the last name.
void FillEmailRecord(EXPM& rec, const Members2& m) {
  rec.FIRSTLASTNAME = std::string(clip(m.FirstName.str())) + " " + m.LastName.str();
  rec.EMAILADRRESS = m.EmailAddress.str();
}

void FillEmailHeader(EXPM& rec) {
  rec.FIRSTLASTNAME = "FirstLastName";
  rec.EMAILADRRESS = "EmailAddress";
}

// The names stand in the order in which ReceiptLine writes its nine values; change both together.
std::string ReceiptsHeaderLine() {
  std::string line;
  for (const char* name :
       {"Receipt_No", "Date", "Time", "Member_No", "Type", "Name", "Description", "Cash_Cheque", "Amount"})
    line += std::string("\"") + name + "\",";
  return line;
}

// The receipt number, member number and amount are written bare, the other values in quotes. A
// name such as Joe "Jo" Hay becomes "Joe ""Jo"" Hay".
std::string ReceiptLine(const SubsRC& r) {
  auto quoted = [](std::string_view text) {
    // Always enclosed; a quote inside is doubled so the line stays one
    // record for every reader.
    return base::csvLine({text}, base::CsvQuoting::Always);
  };
  // A time of 0 means none was recorded and is written as an empty pair of quotes, which keeps the
  // later columns in place.
  const std::string time = r.TimePaid == 0 ? std::string() : base::format(std::int64_t(r.TimePaid), "@T01");
  std::string line = std::to_string(r.ReceiptNumber);
  line += ',' + quoted(base::format(std::int64_t(r.DatePaid), "@D06B"));
  line += ',' + quoted(time);
  line += ',' + std::to_string(r.MemberNumber);
  line += ',' + quoted(r.MemberType.str());
  line += ',' + quoted(r.MemberName.str());
  line += ',' + quoted(r.DESCRIPTION.str());
  line += ',' + quoted(r.CashCheque.str());
  line += ',' + r.Amount.value().shortText();
  return line;
}

}  // namespace qv::csvexport
