// The CSV records built from members and receipts: the name formats with
// their exact separators, the field choice, the fee and amount forms.
#include <gtest/gtest.h>

#include "letters/csvrecords.h"

namespace qv::csvexport {
namespace {

// Checks the text the CSV exports build from a member or a receipt, field by field, without
// writing a file. A member goes through FormattedName for the name alone, or through
// FillExportRecord with a FieldChoice that says which fields of the EXP record are filled.
// Receipts and fees have their own functions, compared here as whole strings, so one space or
// quote more or less fails the test.
Members2 member(std::string_view title, std::string_view first, std::string_view initials, std::string_view last) {
  Members2 m;
  m.SALUTATION = title;
  m.FirstName = first;
  m.MIDDLENAME = initials;
  m.LastName = last;
  return m;
}

// Formats 3 and 4 keep the separators of a missing title, hence the two leading spaces in "  Joe
// Bloggs", while missing initials leave no gap. A format outside 1 to 5 gives an empty name.
TEST(CsvRecords, NameFormatsWithAndWithoutInitialsOrTitle) {
  const Members2 joe = member("Mr", "Joe", "J", "Bloggs");
  const Members2 plain = member("", "Joe", "", "Bloggs");
  struct Case {
    const char* format;
    const char* withInitials;
    const char* noTitleNoInitials;
  };
  const Case cases[] = {
      {"1", "Joe J. Bloggs", "Joe Bloggs"},
      {"2", "J. J. Bloggs", "J. Bloggs"},
      {"3", "Mr  Joe J. Bloggs", "  Joe Bloggs"},
      {"4", "Mr  J. J. Bloggs", "  J. Bloggs"},
      {"5", "Bloggs, Mr J. J.", "Bloggs,  J."},
      {"0", "", ""},
      {"9", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormattedName(joe, c.format), c.withInitials) << c.format;
    EXPECT_EQ(FormattedName(plain, c.format), c.noTitleNoInitials) << c.format;
  }
}

TEST(CsvRecords, ExportRecordFollowsTheChoice) {
  Members2 m = member("Dr", "Kim", "ABCDE", "Smith");
  m.ADDRESS = "1 Main St";
  m.CITY = "Tessmere";
  m.ZIPCODE = "9010";
  m.MemberType = "Full";
  m.MemberNumber = 42;
  EXP rec;
  FieldChoice names{.memberNumber = true, .lastName = true, .firstName = true, .title = true, .initials = true};
  names.validFrom = "1 Jan 2027";
  FillExportRecord(rec, m, names);
  // Type and address have no flag set in this choice, so they come out empty although the member
  // has both.
  EXPECT_EQ(rec.MIDDLENAME.str(), "ABC");  // cut to three
  EXPECT_EQ(rec.LASTNAME.str(), "Smith");
  EXPECT_EQ(rec.MEMBERID.str(), "42");
  EXPECT_EQ(rec.MEMBERTYPE.str(), "");
  EXPECT_EQ(rec.ADD1.str(), "");
  EXPECT_EQ(rec.DATEVALIDFROM.str(), "1 Jan 2027");

  // The formatted name blanks the name fields even with their flags on;
  // a blank second address line moves the city up.
  FieldChoice mailing = names;
  mailing.formatName = mailing.address = true;
  mailing.nameFormat = "4";
  // The same record is filled again, so LASTNAME, "Smith" from the first call, also shows that old
  // values are cleared. The name takes just the first letter of "ABCDE".
  FillExportRecord(rec, m, mailing);
  EXPECT_EQ(rec.FORMATTEDNAME.str(), "Dr  K. A. Smith");
  EXPECT_EQ(rec.LASTNAME.str(), "");
  EXPECT_EQ(rec.MIDDLENAME.str(), "");
  EXPECT_EQ(rec.ADD2.str(), "Tessmere  9010");
  EXPECT_EQ(rec.ADD3.str(), "");
  m.ADDRESS2 = "Flat 2";
  FillExportRecord(rec, m, mailing);
  EXPECT_EQ(rec.ADD2.str(), "Flat 2");
  EXPECT_EQ(rec.ADD3.str(), "Tessmere  9010");
}

TEST(CsvRecords, FeesAndAmounts) {
  // Fees are padded on the left to eight characters: "$120.00" has seven and gets one space,
  // "$5.00" has five and gets three.
  EXPECT_EQ(MergeFee(base::Decimal::fromUnits(12000, 2)), " $120.00");
  EXPECT_EQ(MergeFee(base::Decimal::fromUnits(500, 2)), "   $5.00");
  // A thousand fits without its comma; ten thousand is written whole
  // rather than as #s.
  EXPECT_EQ(MergeFee(base::Decimal::fromUnits(100000, 2)), "$1000.00");
  EXPECT_EQ(MergeFee(base::Decimal::fromUnits(1000000, 2)), "$10000.00");
}

TEST(CsvRecords, ReceiptLinesQuoteTextsAndDoubleTheirQuotes) {
  EXPECT_EQ(ReceiptsHeaderLine(),
            "\"Receipt_No\",\"Date\",\"Time\",\"Member_No\",\"Type\",\"Name\",\"Description\",\"Cash_Cheque\","
            "\"Amount\",");
  SubsRC r;
  r.ReceiptNumber = 7;
  r.DatePaid = base::makeDate(3, 5, 2027);
  r.TimePaid = base::makeTime(9, 5);
  r.MemberNumber = 40;
  r.MemberType = "Full";
  r.MemberName = "O\"Neil, Ann";
  r.DESCRIPTION = "Subscription";
  r.CashCheque = "Cash";
  r.Amount = base::Decimal::fromUnits(1250, 2);
  // Numbers stand without quotes, and the amount drops its last zero: 1250 at two decimals is
  // 12.5. The date was made month first, but is written day first.
  EXPECT_EQ(ReceiptLine(r), "7,\"05/03/2027\",\"09:05\",40,\"Full\",\"O\"\"Neil, Ann\",\"Subscription\",\"Cash\",12.5");
  r.DatePaid = 0;
  r.TimePaid = 0;
  // Zero means no date or time and gives an empty quoted text, so the columns keep their places;
  // the ninth character is the first digit of member 40.
  EXPECT_EQ(ReceiptLine(r).substr(0, 9), "7,\"\",\"\",4");
}

}  // namespace
}  // namespace qv::csvexport
