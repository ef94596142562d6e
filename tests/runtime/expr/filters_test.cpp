// Every filter text the program sets on a view, evaluated over records that
// pass and records that do not.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/expr/expr.h"
#include "test_record.h"

namespace qv::expr {
namespace {

using K = Ref::Kind;

// Gives one record that holds the variables of all the filters below, whatever prefix they carry.
// The kind given to each name decides how it compares: two texts by character, anything with a
// number numerically. A filter with a name missing here fails to compile, so a new filter may need
// a new name in one of these lists.
testing::TestRecord makeRecord() {
  testing::TestRecord r;
  // One byte is enough for these: the table gives the flags 0 or 1, and GLO:BirthdayMonth is
  // compared with MONTH, which gives at most 12.
  for (const char* n : {"MBR:Active", "MBR:TagMember", "MBR:HL", "MBR:HCap_Active", "CON:FrequentList", "GLO:BirthdayMonth"})
    r.declare(n, K::UInt8);
  // Declares the twelve names MBR:Cat1 to MBR:Cat12, the same range that the second test walks
  // through.
  for (int i = 1; i <= 12; ++i) r.declare("MBR:Cat" + std::to_string(i), K::UInt8);
  // Dates are declared as plain integers beside the numbers, so a date range is an ordinary
  // numeric comparison with both ends included: 6/30/2024 passes when GLO:ToDate is 6/30/2024.
  // Names with double colons are single names. Report:Save::MBR:MemberNumber is a variable apart
  // from MBR:MemberNumber, as the case with 17 against 71 shows.
  for (const char* n : {"MBR:MemberNumber", "MBR:DateJoin", "MBR:DOB", "MBR:SpareDate1", "MBR:HandicapDate",
                        "MBR:HandicapNumber", "MPH:MemberID", "REC:ReceiptNumber", "REC:MemberNumber", "REC:DatePaid",
                        "REC2:RCnumber", "REC2:DateProcessed", "UTIL:RecordNumber", "BFL2:SetID", "GLO:FromDate",
                        "GLO:ToDate", "GLO:PrintFromPage", "GLO:PrintToPage", "GLO:HandicapNumber", "GLO:RetainSetNum",
                        "Report:Save::MBR:MemberNumber", "Report:Save::REC:MemberNumber",
                        "BRW4::Sort1:Reset:BFL1:SetID"})
    r.declare(n, K::Int32);
  // Decimals, because the cases depend on the fraction: 0.01 has to count as more than 0, while
  // 0.00 has to equal 0.
  for (const char* n : {"MBR:SubOverride", "REC:Amount"}) r.declare(n, K::Decimal);
  // MER:MemberNumber is text here although MBR:MemberNumber is a number. Compared with 1 it is
  // read as a number, so "M_No" counts as 0 and fails >= 1, while "12" passes.
  for (const char* n : {"MBR:MemberType", "MBR:AltAddressName", "MBR:EmailAddress", "MBR:SpareStrg3",
                        "MBR:HandicapString", "MPH:PhoneNumber", "REC:CashCheque", "REC:MemberType",
                        "REC2:CashOrCheque", "REC2:Description2", "GLO:GetForReportFilter", "GLO:PaymentMethod",
                        "GLO:HandicapString", "ASS:Description", "Report:Save::ASS:Description", "CON:Name",
                        "UNU:ClipName", "MER:MemberNumber"})
    r.declare(n, K::String);
  return r;
}

// One row of the table: a filter, the values to set before it is matched, and the answer expected.
// The same filter may stand in several rows, as a rule once with values that pass and once with
// values that just fail.
struct Case {
  const char* filter;
  // Pairs of a name and its value as text. Numbers are written as digits, dates as "d:" with
  // month, day and year, so "d:3/31/2019" is the last day of March. A name that makeRecord doesn't
  // declare can't be used here.
  std::vector<std::pair<const char*, const char*>> values;  // everything else is 0 or blank
  bool expected;
};

// Less obvious answers in the table come from a few rules. Text compares by character, so the
// contact "adams" is outside 'A' to 'F' because small letters sort after capitals, and " Tom" is
// outside 'T' to 'Z' because its first character is a blank that CLIP removes. The handicap text
// "A" doesn't match an equal "A", since its length 1 is not more than 1 and the numbers 7 and 8
// differ. "  plus 2" does match "PLUS 2" after LEFT and UPPER.
const std::vector<Case> kCases = {
    // Member status, categories, tags, highlight, overrides (browse tabs, Select & Sort, key filters).
    {"", {}, true},
    {"MBR:Active=1", {{"MBR:Active", "1"}}, true},
    {"MBR:Active=1", {{"MBR:Active", "0"}}, false},
    {"MBR:Active=0", {{"MBR:Active", "0"}}, true},
    {"MBR:Active=0", {{"MBR:Active", "1"}}, false},
    {"MBR:Cat1=1", {{"MBR:Cat1", "1"}}, true},
    {"MBR:Cat10=1", {{"MBR:Cat1", "1"}}, false},
    {"MBR:Cat10=1", {{"MBR:Cat10", "1"}}, true},
    {"MBR:Cat12=1", {{"MBR:Cat12", "1"}}, true},
    {"MBR:TagMember=1", {{"MBR:TagMember", "1"}}, true},
    {"MBR:TagMember=0", {{"MBR:TagMember", "1"}}, false},
    {"MBR:HL=1", {{"MBR:HL", "1"}}, true},
    {"MBR:HL=1", {}, false},
    {"MBR:SubOverride > 0", {{"MBR:SubOverride", "0.01"}}, true},
    {"MBR:SubOverride > 0", {{"MBR:SubOverride", "-5.00"}}, false},
    {"MBR:SubOverride <> 0", {{"MBR:SubOverride", "-5.00"}}, true},
    {"MBR:SubOverride <> 0", {{"MBR:SubOverride", "0.00"}}, false},
    {"CLIP(MBR:AltAddressName) >''", {{"MBR:AltAddressName", "The Smiths"}}, true},
    {"CLIP(MBR:AltAddressName) >''", {{"MBR:AltAddressName", "   "}}, false},
    {"MBR:DateJoin > 0", {{"MBR:DateJoin", "d:3/15/2020"}}, true},
    {"MBR:DateJoin > 0", {}, false},
    {"MBR:DOB > 0", {{"MBR:DOB", "d:7/1/1960"}}, true},
    // Select & Sort: status, join month and marked member types.
    {"MONTH(MBR:DateJoin)=3", {{"MBR:DateJoin", "d:3/31/2019"}}, true},
    {"MONTH(MBR:DateJoin)=3", {{"MBR:DateJoin", "d:4/1/2019"}}, false},
    {"MBR:Active=1 AND MONTH(MBR:DateJoin)=12", {{"MBR:Active", "1"}, {"MBR:DateJoin", "d:12/25/1999"}}, true},
    {"MBR:Active=0 AND MONTH(MBR:DateJoin)=12", {{"MBR:Active", "1"}, {"MBR:DateJoin", "d:12/25/1999"}}, false},
    {"MBR:Active=1 AND (MBR:MemberType='A' OR MBR:MemberType='B')", {{"MBR:Active", "1"}, {"MBR:MemberType", "B"}}, true},
    {"MBR:Active=1 AND (MBR:MemberType='A' OR MBR:MemberType='B')", {{"MBR:Active", "0"}, {"MBR:MemberType", "A"}}, false},
    {"MBR:Active=1 AND (MBR:MemberType='A' OR MBR:MemberType='B')", {{"MBR:Active", "1"}, {"MBR:MemberType", "a"}}, false},
    {"MBR:Active=1 AND (MBR:MemberType='A' OR MBR:MemberType='B')", {{"MBR:Active", "1"}, {"MBR:MemberType", "AB"}}, false},
    {"MONTH(MBR:DateJoin)=3 AND (MBR:MemberType='C')", {{"MBR:DateJoin", "d:3/2/2001"}, {"MBR:MemberType", "C"}}, true},
    {"(MBR:MemberType='Senior' OR MBR:MemberType='Junior')", {{"MBR:MemberType", "Junior"}}, true},
    // Month hand-over through a global (birthdays, joined in month).
    {"MONTH(MBR:DateJoin)=GLO:BirthdayMonth", {{"MBR:DateJoin", "d:5/9/2010"}, {"GLO:BirthdayMonth", "5"}}, true},
    {"MONTH(MBR:DateJoin)=GLO:BirthdayMonth", {{"GLO:BirthdayMonth", "1"}}, false},
    {"MONTH(MBR:DOB) = GLO:BirthdayMonth", {{"MBR:DOB", "d:2/29/1960"}, {"GLO:BirthdayMonth", "2"}}, true},
    // Phone and e-mail listings, memo list.
    {"CLIP(MPH:PhoneNumber)>' '", {{"MPH:PhoneNumber", "555 1234"}}, true},
    {"CLIP(MPH:PhoneNumber)>' '", {{"MPH:PhoneNumber", "    "}}, false},
    {"CLIP(MBR:EmailAddress) > ' '", {{"MBR:EmailAddress", "a@b.nz"}}, true},
    {"CLIP(MBR:EmailAddress)>' '", {}, false},
    {"MBR:Active=1 AND CLIP(MPH:PhoneNumber)>' '", {{"MBR:Active", "1"}, {"MPH:PhoneNumber", "1"}}, true},
    {"CLIP(MPH:PhoneNumber) > ''", {{"MPH:PhoneNumber", "021"}}, true},
    {"MBR:MemberType=GLO:GetForReportFilter AND CLIP(MPH:PhoneNumber) > ''",
     {{"MBR:MemberType", "Senior"}, {"GLO:GetForReportFilter", "Senior              "}, {"MPH:PhoneNumber", "1"}}, true},
    {"MBR:MemberType=GLO:GetForReportFilter AND CLIP(MPH:PhoneNumber) > ''",
     {{"MBR:MemberType", "Senior"}, {"GLO:GetForReportFilter", "SENIOR"}, {"MPH:PhoneNumber", "1"}}, false},
    {"CLIP(MBR:SpareStrg3)>' '", {{"MBR:SpareStrg3", "Ring him"}}, true},
    {"CLIP(MBR:SpareStrg3)>' ' OR MBR:SpareDate1>0", {{"MBR:SpareDate1", "d:1/1/2024"}}, true},
    // AND binds before OR: a reminder date lists the member whatever the category.
    {"MBR:Cat3=1 AND CLIP(MBR:SpareStrg3)>' ' OR MBR:SpareDate1>0", {{"MBR:SpareDate1", "d:1/1/2024"}}, true},
    {"MBR:Cat3=1 AND CLIP(MBR:SpareStrg3)>' ' OR MBR:SpareDate1>0", {{"MBR:SpareStrg3", "memo"}}, false},
    {"MBR:Cat3=1 AND CLIP(MBR:SpareStrg3)>' ' OR MBR:SpareDate1>0", {{"MBR:Cat3", "1"}, {"MBR:SpareStrg3", "memo"}}, true},
    // One member by number, bound report locals.
    {"MPH:MemberID = 42", {{"MPH:MemberID", "42"}}, true},
    {"MBR:MemberNumber = Report:Save::MBR:MemberNumber", {{"MBR:MemberNumber", "17"}, {"Report:Save::MBR:MemberNumber", "17"}}, true},
    {"MBR:MemberNumber = Report:Save::MBR:MemberNumber", {{"MBR:MemberNumber", "17"}, {"Report:Save::MBR:MemberNumber", "71"}}, false},
    {"REC:MemberNumber = Report:Save::REC:MemberNumber", {{"REC:MemberNumber", "5"}, {"Report:Save::REC:MemberNumber", "5"}}, true},
    // Receipt listings.
    {"REC:CashCheque = GLO:PaymentMethod", {{"REC:CashCheque", "DP"}, {"GLO:PaymentMethod", "DP      "}}, true},
    {"REC:CashCheque = GLO:PaymentMethod", {{"REC:CashCheque", "Cash"}, {"GLO:PaymentMethod", "cash"}}, false},
    {"REC2:CashOrCheque = GLO:PaymentMethod", {{"REC2:CashOrCheque", "eftpos"}, {"GLO:PaymentMethod", "eftpos"}}, true},
    {"REC:CashCheque = 'n/a'", {{"REC:CashCheque", "n/a"}}, true},
    {"REC:CashCheque = 'n/a'", {{"REC:CashCheque", "N/A"}}, false},
    {"REC2:CashOrCheque = 'n/a'", {{"REC2:CashOrCheque", "Cash"}}, false},
    {"REC:Amount=0 ", {{"REC:Amount", "0.00"}}, true},
    {"REC:Amount=0 ", {{"REC:Amount", "25.00"}}, false},
    {"MBR:Active=1 AND REC:Amount = 0 OR MBR:Active=0 AND REC:Amount > 0", {{"MBR:Active", "1"}, {"REC:Amount", "0"}}, true},
    {"MBR:Active=1 AND REC:Amount = 0 OR MBR:Active=0 AND REC:Amount > 0", {{"MBR:Active", "0"}, {"REC:Amount", "12.50"}}, true},
    {"MBR:Active=1 AND REC:Amount = 0 OR MBR:Active=0 AND REC:Amount > 0", {{"MBR:Active", "1"}, {"REC:Amount", "12.50"}}, false},
    {"REC:ReceiptNumber >= 1", {{"REC:ReceiptNumber", "1"}}, true},
    {"REC:ReceiptNumber >= 1", {}, false},
    {"REC:ReceiptNumber >= GLO:PrintFromPage AND REC:ReceiptNumber <= GLO:PrintToPage",
     {{"REC:ReceiptNumber", "9999"}, {"GLO:PrintFromPage", "1"}, {"GLO:PrintToPage", "9999"}}, true},
    {"REC:ReceiptNumber >= GLO:PrintFromPage AND REC:ReceiptNumber <= GLO:PrintToPage",
     {{"REC:ReceiptNumber", "10"}, {"GLO:PrintFromPage", "11"}, {"GLO:PrintToPage", "20"}}, false},
    {"REC2:RCnumber >= GLO:PrintFromPage AND REC2:RCnumber <= GLO:PrintToPage",
     {{"REC2:RCnumber", "11"}, {"GLO:PrintFromPage", "11"}, {"GLO:PrintToPage", "11"}}, true},
    {"UTIL:RecordNumber >= GLO:PrintFromPage AND UTIL:RecordNumber <= GLO:PrintToPage",
     {{"UTIL:RecordNumber", "21"}, {"GLO:PrintFromPage", "1"}, {"GLO:PrintToPage", "20"}}, false},
    {"REC:DatePaid >= GLO:FromDate AND REC:DatePaid <= GLO:ToDate",
     {{"REC:DatePaid", "d:6/30/2024"}, {"GLO:FromDate", "d:6/1/2024"}, {"GLO:ToDate", "d:6/30/2024"}}, true},
    {"REC2:DateProcessed >= GLO:FromDate AND REC2:DateProcessed <= GLO:ToDate",
     {{"REC2:DateProcessed", "d:7/1/2024"}, {"GLO:FromDate", "d:6/1/2024"}, {"GLO:ToDate", "d:6/30/2024"}}, false},
    {"CLIP(REC:MemberType)=CLIP(GLO:GetForReportFilter)", {{"REC:MemberType", "Family"}, {"GLO:GetForReportFilter", "Family   "}}, true},
    {"CLIP(REC:MemberType)=CLIP(GLO:GetForReportFilter)", {{"REC:MemberType", "Family"}, {"GLO:GetForReportFilter", ""}}, false},
    {"CLIP(REC2:Description2)=CLIP(GLO:GetForReportFilter)", {{"REC2:Description2", "Bar tab"}, {"GLO:GetForReportFilter", "Bar tab"}}, true},
    // The mail-merge page skips the header record, whose number field is text.
    {"MER:MemberNumber >= 1", {{"MER:MemberNumber", "M_No"}}, false},
    {"MER:MemberNumber >= 1", {{"MER:MemberNumber", "12"}}, true},
    // Handicaps.
    {"MBR:HCap_Active=1", {{"MBR:HCap_Active", "1"}}, true},
    {"MBR:HCap_Active=1 AND CLIP(MBR:HandicapString) > ''", {{"MBR:HCap_Active", "1"}, {"MBR:HandicapString", "12"}}, true},
    {"MBR:HCap_Active=1 AND CLIP(MBR:HandicapString) >''", {{"MBR:HCap_Active", "1"}}, false},
    {"MBR:HCap_Active=1 AND MBR:HandicapDate > 0", {{"MBR:HCap_Active", "1"}, {"MBR:HandicapDate", "d:1/2/2020"}}, true},
    {"MBR:HandicapDate >= GLO:FromDate AND MBR:HandicapDate <= GLO:ToDate",
     {{"MBR:HandicapDate", "d:1/1/2020"}, {"GLO:FromDate", "d:1/1/2020"}, {"GLO:ToDate", "d:1/1/2020"}}, true},
    {"MBR:HandicapNumber=GLO:HandicapNumber OR LEN(CLIP(MBR:HandicapString)) > 1 AND CLIP(UPPER(LEFT(MBR:HandicapString)))  = CLIP(UPPER(LEFT(GLO:HandicapString)))",
     {{"MBR:HandicapNumber", "7"}, {"GLO:HandicapNumber", "7"}}, true},
    {"MBR:HandicapNumber=GLO:HandicapNumber OR LEN(CLIP(MBR:HandicapString)) > 1 AND CLIP(UPPER(LEFT(MBR:HandicapString)))  = CLIP(UPPER(LEFT(GLO:HandicapString)))",
     {{"MBR:HandicapNumber", "7"}, {"GLO:HandicapNumber", "8"}, {"MBR:HandicapString", "  plus 2"}, {"GLO:HandicapString", "PLUS 2"}}, true},
    {"MBR:HandicapNumber=GLO:HandicapNumber OR LEN(CLIP(MBR:HandicapString)) > 1 AND CLIP(UPPER(LEFT(MBR:HandicapString)))  = CLIP(UPPER(LEFT(GLO:HandicapString)))",
     {{"MBR:HandicapNumber", "7"}, {"GLO:HandicapNumber", "8"}, {"MBR:HandicapString", "A"}, {"GLO:HandicapString", "A"}}, false},
    // Asset item, contacts tabs, free-number register, backup log.
    {"UPPER(ASS:Description) = UPPER(Report:Save::ASS:Description)", {{"ASS:Description", "Mower"}, {"Report:Save::ASS:Description", "MOWER"}}, true},
    {"UPPER(ASS:Description) = UPPER(Report:Save::ASS:Description)", {{"ASS:Description", "Mower"}, {"Report:Save::ASS:Description", "Mowers"}}, false},
    {"CON:FrequentList=1", {{"CON:FrequentList", "1"}}, true},
    {"CLIP(SUB(CON:Name,1,1))  >=  'A' AND CLIP(SUB(CON:Name,1,1))  <=  'F'", {{"CON:Name", "Fisher"}}, true},
    {"CLIP(SUB(CON:Name,1,1))  >=  'A' AND CLIP(SUB(CON:Name,1,1))  <=  'F'", {{"CON:Name", "adams"}}, false},
    {"CLIP(SUB(CON:Name,1,1))  >=  'A' AND CLIP(SUB(CON:Name,1,1))  <=  'F'", {{"CON:Name", ""}}, false},
    {"CLIP(SUB(CON:Name,1,1))  >=  'G' AND CLIP(SUB(CON:Name,1,1))  <=  'M'", {{"CON:Name", "Mills"}}, true},
    {"CLIP(SUB(CON:Name,1,1))  >=  'N' AND CLIP(SUB(CON:Name,1,1))  <=  'S'", {{"CON:Name", "Mills"}}, false},
    {"CLIP(SUB(CON:Name,1,1))  >=  'T' AND CLIP(SUB(CON:Name,1,1))  <=  'Z'", {{"CON:Name", "Zed"}}, true},
    {"CLIP(SUB(CON:Name,1,1))  >=  'T' AND CLIP(SUB(CON:Name,1,1))  <=  'Z'", {{"CON:Name", " Tom"}}, false},
    {"CLIP(UNU:ClipName)='Free'", {{"UNU:ClipName", "Free     "}}, true},
    {"CLIP(UNU:ClipName)='Free'", {{"UNU:ClipName", "Smith J"}}, false},
    {"CLIP(UNU:ClipName) <>'Free'", {{"UNU:ClipName", "Smith J"}}, true},
    {"BFL2:SetID = BRW4::Sort1:Reset:BFL1:SetID", {{"BFL2:SetID", "3"}, {"BRW4::Sort1:Reset:BFL1:SetID", "3"}}, true},
    {"BFL2:SetID >= GLO:RetainSetNum AND BFL2:SetID <= GLO:RetainSetNum", {{"BFL2:SetID", "4"}, {"GLO:RetainSetNum", "3"}}, false},
};

// Takes each row through the same steps: compile, blank the record, set the row's values, match. A
// row that compiles but gives the wrong answer is reported and the rest still run, whereas a text
// that doesn't compile ends the test there.
TEST(FilterTable, EveryFilterOfTheProgram) {
  // One record serves all rows. The filters read their variables from it when they are matched, so
  // it has to outlive them.
  auto record = makeRecord();
  for (const Case& c : kCases) {
    // A new filter for each row, so no condition is carried over from the row before.
    Filter f;
    const auto err = f.compile(c.filter, record);
    // The message reads through err, which is sound only because googletest evaluates the streamed
    // parts when the assertion fails, and then err is set.
    ASSERT_FALSE(err) << c.filter << ": " << err->message << " at " << err->position;
    // Has to come before the values are set. Without it a row would see what earlier rows left
    // behind: {"MBR:HL=1", {}, false} follows a row that sets MBR:HL to 1 and would pass. Doing it
    // after compiling is fine, since values are read at the match.
    record.clear();
    // A row without values skips this loop and is matched against the blank record, as the empty
    // filter in the first row is.
    for (const auto& [name, value] : c.values) record.set(name, value);
    EXPECT_EQ(f.matches(), c.expected) << c.filter;
  }
}

// The category key filters "MBR:Cat1=1" to "MBR:Cat12=1": each passes a
// member of its own category only (Cat1 is no prefix of Cat10 to Cat12).
TEST(FilterTable, EachCategoryFilterTestsItsOwnField) {
  // Checks all 144 pairs of a filter and a member's category. Twelve of them, where the two
  // numbers are the same, have to pass.
  auto record = makeRecord();
  for (int i = 1; i <= 12; ++i) {
    const std::string text = "MBR:Cat" + std::to_string(i) + "=1";
    // Compiled once for each category and then matched against twelve different records, which
    // works because a match reads the record's present values.
    Filter f;
    ASSERT_FALSE(f.compile(text, record)) << text;
    for (int member = 1; member <= 12; ++member) {
      // Leaves the member with a single category. Without this, the filter for Cat1 would still
      // find Cat1 set from member 1 when member 2 is tried, and would pass where it must not.
      record.clear();
      record.set("MBR:Cat" + std::to_string(member), "1");
      // Expects a pass exactly on the diagonal. With i = 10, member 1 has to fail and member 10 to
      // pass, so a filter that took the wrong field would show up in both places.
      EXPECT_EQ(f.matches(), member == i) << text << " with Cat" << member;
    }
  }
}

}  // namespace
}  // namespace qv::expr
