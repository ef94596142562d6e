// The tax invoice runs, their batch summary and e-mail list: the shared
// rules, the pages against their golden files, InvEmail.csv byte for byte,
// the selection a run holds, and every way a run ends early.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "data/gst.h"
#include "runtime/base/filefault.h"
#include "runtime/base/wholetext.h"
#include "subscriptions/receiptrules.h"
#include "subscriptions/taxinvoicerules.h"
#include "support/golden.h"
#include "taxinvoices_fixture.h"

namespace qv::receiptstest {
namespace {

base::Decimal money(const char* s) { return *base::Decimal::parse(s); }

TEST(TaxInvoiceRules, GstInvoiceNumbersAndTaxNumbers) {
  struct Gst {
    const char *rate, *amount, *gst;
  };
  for (const Gst& c : std::initializer_list<Gst>{{"15.0", "100.00", "13.04"},
                                                 {"12.5", "100.00", "11.11"},
                                                 {"10.0", "100.00", "9.09"},
                                                 {"0", "100.00", "0"},
                                                 {"7.5", "100.00", "0"},
                                                 {"15.0", "0.03", "0"},
                                                 {"15.0", "300.00", "39.13"},
                                                 {"15.0", "-10.00", "-1.30"}}) {
    const GstBreakdown b = BreakDownGst(money(c.amount), money(c.rate));
    EXPECT_EQ(b.gst, money(c.gst)) << c.rate << " " << c.amount;
    EXPECT_EQ(b.net, money(c.amount) - money(c.gst)) << c.rate << " " << c.amount;
  }
  EXPECT_EQ(invoiceNumber(7), "1007");
  EXPECT_EQ(invoiceNumber(1234), "1001234");
  struct Tax {
    const char* number;
    std::int64_t value;
    bool valid;
  };
  for (const Tax& c : std::initializer_list<Tax>{{"123-456-789", 123, true},
                                                 {"12 345 678 901", 12, true},
                                                 {"  -5", -5, false},
                                                 {"GST123", 0, false},
                                                 {"", 0, false},
                                                 {"000-000-000", 0, false},
                                                 {"0001", 1, true}}) {
    EXPECT_EQ(taxNumberValue(c.number), c.value) << c.number;
    EXPECT_EQ(taxNumberValid(c.number), c.valid) << c.number;
  }
  ClubData club;
  club.GST = "123456789012345";
  EXPECT_EQ(invoiceTaxNumber(club), "123456789012345");
  EXPECT_TRUE(invoiceTaxNumberValid(club));
  club.GST = "000-000-000 1";  // the check reads the first 12 characters
  EXPECT_FALSE(invoiceTaxNumberValid(club));
  EXPECT_EQ(taxNumberLine(money("10.0"), "12 345"), "ABN Number: 12 345");
  EXPECT_EQ(taxNumberLine(money("12.5"), "12 345"), "GST Number: 12 345");
  EXPECT_EQ(taxNumberLine(money("0"), "12 345"), "");
  EXPECT_EQ(plainAmount(money("13.04")), "13.04");
  EXPECT_EQ(plainAmount(money("13.10")), "13.1");
  EXPECT_EQ(plainAmount(money("0.00")), "0");
  EXPECT_EQ(plainAmount(money("-1.30")), "-1.3");
}

TEST(TaxInvoiceRules, NameAndAddressLines) {
  Members2 m;
  m.SALUTATION = "Mr";
  m.FirstName = "John";
  m.LastName = "Smith";
  m.ADDRESS = "1 High Street";
  m.CITY = "Tessmere";
  m.STATECODE = "VI";
  m.ZIPCODE = "3021";
  InvoiceAddress a = invoiceAddress(m, true, false);
  EXPECT_EQ(a.name, "Mr J. Smith");
  EXPECT_EQ(a.line2, "Tessmere, VI  3021");  // the state as stored, three wide; the blank line closed up
  EXPECT_EQ(a.line3, "");
  m.STATECODE = "";
  m.ADDRESS2 = "RD 2";
  m.AltAddressName = "Mr & Mrs Smith";
  a = invoiceAddress(m, false, false);
  EXPECT_EQ(a.name, "Mr & Mrs Smith");
  EXPECT_EQ(a.line3, "Tessmere     3021");
  EXPECT_EQ(invoiceAddress(m, false, true).name, "J. Smith");
  ClubData club;
  club.POSTALADD1 = "PO Box 1";
  club.POSTTOWN = "Tessmere";
  club.ZIPCODE = "3021";
  const ClubBlock b = clubBlock(club);
  EXPECT_EQ(b.postal2, "Tessmere 3021");
  EXPECT_EQ(b.postTown, "");
}

// The invoice's and the receipt's name lines take a whole first character
// as the initial and cut long lines between characters.
TEST(TaxInvoiceRules, NamesAreCutByCharacter) {
  const struct {
    const char *first, *last, *invoiceName;
  } cases[] = {
      {"Émile", "Ørsted", "Mr É. Ørsted"}, {"Øyvind", "Ābele", "Mr Ø. Ābele"}, {"Āria", "Émond", "Mr Ā. Émond"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Members2 m;
    m.SALUTATION = "Mr";
    m.FirstName = c.first;
    m.LastName = c.last;
    EXPECT_EQ(invoiceAddress(m, true, false).name, c.invoiceName);
    EXPECT_EQ(receiptAddress(m).addressName, c.invoiceName);
  }
  // 29 characters, then Ā: the 30-character address line ends on it whole.
  Members2 m;
  m.FirstName = "Ann";
  m.ADDRESS = std::string(29, 'y') + "ĀĀ";
  EXPECT_EQ(invoiceAddress(m, false, false).line1, std::string(29, 'y') + "Ā");
  // The state column is three characters wide, whatever their bytes.
  m.CITY = "Orléans";
  m.ZIPCODE = "45000";
  for (const auto& [state, line] : {std::pair{"ÉÉ", "Orléans, ÉÉ  45000"}, std::pair{"ÉÉÉ", "Orléans, ÉÉÉ 45000"}}) {
    m.STATECODE = state;
    EXPECT_EQ(invoiceAddress(m, false, false).line2, line) << state;
  }
}

// Types, fees and members: a name with a comma, one with a quote and a
// negative override, a zero type, a type that differs in letter case, an
// override of 100.00.
void seedRun() {
  test::seedTypes({{.type = "Full", .fee = "120"}, {.type = "Junior", .fee = "40"}, {.type = "Zero", .fee = "0"}});
  test::seedMembers({
      {.id = 1, .number = 7, .last = "Adams", .first = "Ann", .salutation = "Ms", .address = "1 High St",
       .city = "Tessmere", .state = "VIC", .zip = "3021", .email = "ann@example.org", .type = "Full"},
      {.id = 2, .number = 12, .last = "Brown, Jr", .first = "Bob", .address = "2 Low Rd", .address2 = "RD 2",
       .city = "Orville", .zip = "3100", .type = "Junior", .active = 0},
      {.id = 3, .number = 20, .last = "Cole", .first = "Cal \"CJ\"", .address = "3 Side Lane", .city = "Tessmere",
       .type = "Full", .alt = "Mr & Mrs Cole", .subOverride = "-10"},
      {.id = 4, .number = 33, .last = "Dunn", .first = "Dee", .type = "Zero"},
      {.id = 5, .number = 1234, .last = "Evans", .first = "Eve", .type = "full"},
      {.id = 6, .number = 45, .last = "Ford", .first = "Fay", .email = "fay@example.org", .type = "Full",
       .subOverride = "100"},
  });
}

TEST_F(TaxInvoicesTest, LargeRunWithOverridesPrintsTheInvoicesListAndSummary) {
  seedRun();
  std::ofstream(dir_ + "/InvEmail.csv") << "an older run's list\r\n";
  startRun("Rpt_Tax_InvoicesPlus", "&Override");
  expectBox("Please note...",
            "2 invoices have a ZERO total and have not been printed!||These excluded invoices will show on the Batch "
            "Summary report.|",
            "OK");
  closeSteps("Yes");
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0].name, "Tax Invoices");
  test::expectGolden("Rpt_Tax_InvoicesPlus", job(0));
  test::expectGolden("Rpt_Tax_InvoiceBatchSummary", job(1));
  EXPECT_EQ(emailList(),
            "7,Full,Ann Adams,ann@example.org,1007,15/03/2027,120.00\r\n"
            "12,Junior,\"Bob Brown, Jr\",,10012,15/03/2027,40.00\r\n"
            "20,Full,\"Cal \"\"CJ\"\" Cole\",,10020,15/03/2027,-10.00\r\n"
            "45,Full,Fay Ford,fay@example.org,10045,15/03/2027,100.00\r\n");
  EXPECT_EQ(GLO.InvoiceUseOverride, 1);
  ASSERT_TRUE(labelsCall.has_value());
  EXPECT_EQ(labelsCall->argument, 0);
  ASSERT_TRUE(labelsCall->held.has_value());
  EXPECT_EQ(labelsCall->held->reportKey, "MBR:MemberKey");
  EXPECT_EQ(response, RequestCompleted);
  for (auto g : {GLO.RunFlag, GLO.ShowOverrideOptions, GLO.PRINTDEVICEYN, GLO.AllowRangeOptions}) EXPECT_EQ(g, 0);
}

// A template that fills its box prints whole; one line more is cut at the
// box, the run saying so once before its pages, and every invoice stays one
// page with its totals.
// The list is written in blocks, its last one as it closes: a disk that
// fails that write is said so, and the older run's list stays whole.
TEST_F(TaxInvoicesTest, AListWhoseLastBlockCannotBeWrittenIsSaidSoAndTheOlderOneStays) {
  seedRun();
  std::ofstream(dir_ + "/InvEmail.csv") << "an older run's list\r\n";
  base::failNextFileWrites();
  startRun("Rpt_Tax_InvoicesPlus", "&Override");
  expectBoxCaption("Please note...", "OK");
  auto b = box();
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->caption, "InvEmail.csv");
  EXPECT_NE(b->text.find("No space left on device"), std::string::npos) << b->text;
  answer("OK");
  closeSteps();
  EXPECT_EQ(emailList(), "an older run's list\r\n");
  base::clearFileWriteFaults();
}

TEST_F(TaxInvoicesTest, ATemplateLongerThanItsBoxIsCutThere) {
  seedRun();
  struct Case {
    const char* procedure;
    double textHeightMm;
    bool longer;
  };
  for (const Case c : {Case{"Rpt_Tax_Invoices", 71, false}, Case{"Rpt_Tax_Invoices", 71, true},
                       Case{"Rpt_Tax_InvoicesPlus", 138, true}}) {
    SCOPED_TRACE(std::string(c.procedure) + (c.longer ? " longer" : " fits"));
    printed.clear();
    const int fit = report::mm(c.textHeightMm) / metrics_.height(report::Font{});
    std::string body;
    for (int i = 1; i <= fit + (c.longer ? 1 : 0); ++i) body += "Line " + std::to_string(i) + "\n";
    letters.pick = "Long" + std::to_string(fit) + (c.longer ? "+1" : "");
    addTemplate(letters.pick, body);
    startRun(c.procedure);
    if (c.longer)
      expectBox("Please note...",
                "The invoice description (template) is longer than its box on the invoice.||The lines that do not "
                "fit in the box are not printed.",
                "OK");
    expectBoxCaption("Please note...", "OK");  // the zero fees
    closeSteps();
    ASSERT_EQ(printed.size(), 2u);
    std::map<int, int> totals, pages;  // by page
    std::istringstream text(job(0));
    for (std::string line; std::getline(text, line);) {
      const int page = std::stoi(line);
      ++pages[page];
      if (line.ends_with(" Total Incl GST")) ++totals[page];
      EXPECT_EQ(line.find("Line " + std::to_string(fit + 1)), std::string::npos) << line;
    }
    EXPECT_EQ(pages.size(), 4u);
    EXPECT_EQ(totals.size(), 4u);
    EXPECT_NE(job(0).find("Line " + std::to_string(fit) + "\n"), std::string::npos);
  }
}

TEST_F(TaxInvoicesTest, SmallRunOfCopiesAtDefaultFees) {
  seedRun();
  GLO.LETTERSINVDATE = base::makeDate(4, 1, 2027);
  startRun("Rpt_Tax_Invoices", "&Default", "&Copies Only");
  expectBoxCaption("Please note...", "OK");  // the zero fees
  closeSteps();
  ASSERT_EQ(printed.size(), 2u);
  test::expectGolden("Rpt_Tax_Invoices", job(0));
  EXPECT_EQ(GLO.InvoiceUseOverride, 0);
  // Copies rewrite the list too; overrides are not used.
  EXPECT_EQ(emailList(),
            "7,Full,Ann Adams,ann@example.org,1007,01/04/2027,120.00\r\n"
            "12,Junior,\"Bob Brown, Jr\",,10012,01/04/2027,40.00\r\n"
            "20,Full,\"Cal \"\"CJ\"\" Cole\",,10020,01/04/2027,120.00\r\n"
            "45,Full,Fay Ford,fay@example.org,10045,01/04/2027,120.00\r\n");
  EXPECT_FALSE(labelsCall.has_value());
}

TEST_F(TaxInvoicesTest, PageRangeCountsEveryMemberOfTheSelection) {
  seedRun();
  selection.pageRange = 1;
  selection.from = 3;
  selection.to = 5;
  startRun("Rpt_Tax_InvoicesPlus");
  expectBoxCaption("Please note...", "OK");  // Dunn, at position 4
  closeSteps();
  ASSERT_EQ(printed.size(), 2u);
  // Positions 3 to 5 in number order: Cole (20), Dunn (33, zero), Ford (45).
  EXPECT_EQ(emailList(),
            "20,Full,\"Cal \"\"CJ\"\" Cole\",,10020,15/03/2027,120.00\r\n"
            "45,Full,Fay Ford,fay@example.org,10045,15/03/2027,120.00\r\n");
  EXPECT_NE(job(0).find("00003"), std::string::npos);
  EXPECT_NE(job(0).find("00005"), std::string::npos);
  EXPECT_EQ(job(0).find("00004"), std::string::npos);  // the zero invoice's page is not printed
  const std::string& summary = job(1);
  EXPECT_NE(summary.find("Cole"), std::string::npos);
  EXPECT_NE(summary.find("Zero-Invoice not printed"), std::string::npos);
  EXPECT_EQ(summary.find("Adams"), std::string::npos) << summary;
}

TEST_F(TaxInvoicesTest, ACategoryKeyReplacesTheFilterInNameOrder) {
  test::seedTypes({{.type = "Full", .fee = "100"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Zed", .first = "Zoe", .cats = {3}},
                     {.id = 2, .number = 2, .last = "Abel", .first = "Al", .cats = {3}},
                     {.id = 3, .number = 3, .last = "Mid", .first = "Mo"}});
  selection.key = "MBR:CatKey3";
  selection.filter = "MBR:MemberNumber = 3";
  startRun("Rpt_Tax_InvoicesPlus");
  closeSteps();
  EXPECT_EQ(emailList(), "2,Full,Al Abel,,1002,15/03/2027,100.00\r\n1,Full,Zoe Zed,,1001,15/03/2027,100.00\r\n");
  // Three members at 100.00 would show 39.13; two show 26.09 from the batch total.
  EXPECT_NE(job(1).find("26.09"), std::string::npos) << job(1);
}

// A member with neither a last nor a first name (only outside data makes
// one) has no place in the name key, yet a run in name order invoices and
// lists the member, first, where the blank name sorts.
TEST_F(TaxInvoicesTest, AMemberWithNoNameIsInvoicedInNameOrder) {
  test::seedTypes({{.type = "Full", .fee = "120"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Zed", .first = "Zoe"},
                     {.id = 2, .number = 2, .last = "", .first = ""},
                     {.id = 3, .number = 3, .last = "Abel", .first = "Al"}});
  selection.key = "MBR:NameKey";
  startRun("Rpt_Tax_InvoicesPlus");
  closeSteps();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(emailList(),
            "2,Full,,,1002,15/03/2027,120.00\r\n3,Full,Al Abel,,1003,15/03/2027,120.00\r\n"
            "1,Full,Zoe Zed,,1001,15/03/2027,120.00\r\n");
  EXPECT_THAT(rows(1, 1), testing::Contains("3 Invoices printed GST Inclusive Batch Total: 360.00"));
  EXPECT_THAT(rows(1, 1), testing::Contains("3 Members listed GST content @ 15.0% 46.96"));
}

// A member an Add Member form has primed (blank names, inactive, the default
// type) is in no run until saved, here or at another station; a member
// numbered 0, which outside data can hold, is in the number order as in the
// name order.
TEST_F(TaxInvoicesTest, APrimedMemberIsInNoOrderAndMemberZeroInBoth) {
  test::seedTypes({{.type = "Full", .fee = "120"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Zed", .first = "Zoe"},
                     {.id = 2, .number = 0, .last = "Null", .first = "Ned"},
                     {.id = 3, .number = 3, .last = "Abel", .first = "Al"},
                     {.id = 4, .number = 4, .active = 0, .primed = true}});
  for (const char* key : {"MBR:NameKey", "MBR:MemberKey"}) {
    SCOPED_TRACE(key);
    printed.clear();
    selection.key = key;
    startRun("Rpt_Tax_InvoicesPlus");
    closeSteps();
    ASSERT_EQ(printed.size(), 2u);
    const std::string list = emailList();
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3) << list;
    EXPECT_NE(list.find("0,Full,Ned Null"), std::string::npos) << list;
    EXPECT_THAT(rows(1, 1), testing::Contains("3 Invoices printed GST Inclusive Batch Total: 360.00"));
  }
}

// Member numbers past 9999 are written whole: in the e-mail list beside
// member 1000, on the invoice and in its summary.
TEST_F(TaxInvoicesTest, AFiveDigitMemberNumberIsWrittenWhole) {
  test::seedTypes({{.type = "Full", .fee = "120"}});
  test::seedMembers({{.id = 1, .number = 1000, .last = "Abel", .first = "Al"},
                     {.id = 2, .number = 10000, .last = "Zed", .first = "Zoe"}});
  startRun("Rpt_Tax_InvoicesPlus");
  closeSteps();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(emailList(),
            "1000,Full,Al Abel,,1001000,15/03/2027,120.00\r\n10000,Full,Zoe Zed,,10010000,15/03/2027,120.00\r\n");
  for (std::size_t j : {0u, 1u}) {
    EXPECT_EQ(job(j).find('#'), std::string::npos) << job(j);
    EXPECT_NE(job(j).find("10000"), std::string::npos) << job(j);
  }
}

// Every member number, up to the largest one a member holds, goes whole
// into its invoice number on the invoice, its slip, the e-mail list and the
// batch summary (the invoice of member 123456 is 100123456, never member
// 12345's 10012345).
TEST_F(TaxInvoicesTest, TheLargestMemberNumbersMakeWholeInvoiceNumbers) {
  test::seedTypes({{.type = "Full", .fee = "120"}});
  test::seedMembers({{.id = 1, .number = 123456, .last = "Abel", .first = "Al"},
                     {.id = 2, .number = 2147483647, .last = "Zed", .first = "Zoe"}});
  printed.keepFaults();
  startRun("Rpt_Tax_InvoicesPlus");
  closeSteps();
  ASSERT_EQ(printed.size(), 2u);
  // Each invoice number fits its box (the member number of ten digits
  // beside it may not).
  for (const std::string& fault : printed.faults())
    EXPECT_EQ(fault.find("\"100"), std::string::npos) << fault;
  EXPECT_NE(emailList().find(",100123456,"), std::string::npos) << emailList();
  EXPECT_NE(emailList().find(",1002147483647,"), std::string::npos) << emailList();
  for (std::size_t j : {0u, 1u}) {
    SCOPED_TRACE(j == 0 ? "the invoices" : "the batch summary");
    EXPECT_NE(job(j).find("100123456"), std::string::npos) << job(j);
    EXPECT_NE(job(j).find("1002147483647"), std::string::npos) << job(j);
  }
}

// The club's ABN as the club details form shows it, 14 characters with its
// separators, prints whole on the tax invoice.
TEST_F(TaxInvoicesTest, TheWholeAbnPrints) {
  sql("clubdata.tps", "UPDATE records SET GST = '12-345-678-901';");
  GLO.GST = *base::Decimal::parse("10.0");
  test::seedTypes({{.type = "Full", .fee = "110"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Abel", .first = "Al"}});
  for (const char* procedure : {"Rpt_Tax_InvoicesPlus", "Rpt_Tax_Invoices"}) {
    SCOPED_TRACE(procedure);
    printed.clear();
    startRun(procedure);
    closeSteps();
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(job(0).find("ABN Number: 12-345-678-901"), std::string::npos) << job(0);
  }
}

// A type exempt from GST is invoiced without GST, its total its fee; the
// summary's GST content leaves its fees out. Inclusive and exclusive types
// carry the GST their fee includes.
TEST_F(TaxInvoicesTest, ATypeExemptFromGstIsInvoicedWithoutIt) {
  test::seedTypes({{.type = "Full", .fee = "120", .gst = 1},
                   {.type = "Junior", .fee = "40", .gst = kGstExempt},
                   {.type = "Senior", .fee = "50", .gst = 2}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .first = "Ann", .type = "Full"},
                     {.id = 2, .number = 2, .last = "Brown", .first = "Bob", .type = "Junior"},
                     {.id = 3, .number = 3, .last = "Cole", .first = "Cal", .type = "Senior"}});
  using testing::Contains;
  using testing::Truly;
  for (const char* procedure : {"Rpt_Tax_InvoicesPlus", "Rpt_Tax_Invoices"}) {
    SCOPED_TRACE(procedure);
    printed.clear();
    startRun(procedure);
    closeSteps();
    ASSERT_EQ(printed.size(), 2u);
    const struct {
      const char *net, *gst, *total;
    } pages[] = {{"104.35", "15.65", "120.00"}, {"40.00", "0.00", "40.00"}, {"43.48", "6.52", "50.00"}};
    for (int page = 1; page <= 3; ++page) {
      const auto& want = pages[page - 1];
      const std::vector<std::string> r = rows(0, page);
      // The small invoice has the tax number on the line of the GST.
      auto endsRow = [](std::string text) {
        return Truly([text](const std::string& row) { return row == text || row.ends_with(" " + text); });
      };
      EXPECT_THAT(r, Contains(endsRow(std::string("Sub Total ") + want.net))) << page;
      EXPECT_THAT(r, Contains(endsRow(std::string("GST ") + want.gst))) << page;
      EXPECT_THAT(r, Contains(endsRow(std::string("Total Incl GST ") + want.total))) << page;
    }
    // 3/23 of the 170.00 of the taxed types; 27.39 would be of all 210.00.
    EXPECT_THAT(rows(1, 1), Contains("3 Invoices printed GST Inclusive Batch Total: 210.00"));
    EXPECT_THAT(rows(1, 1), Contains("3 Members listed GST content @ 15.0% 22.17"));
  }
}

TEST_F(TaxInvoicesTest, TheSummaryListsTheRunsSelectionWhateverAnotherThreadChose) {
  test::seedTypes({{.type = "Full", .fee = "100"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "One"}, {.id = 2, .number = 2, .last = "Two"},
                     {.id = 3, .number = 3, .last = "Three"}, {.id = 4, .number = 4, .last = "Four"}});
  selection.filter = "MBR:MemberNumber <> 4";
  startRun("Rpt_Tax_InvoicesPlus");
  // Another thread's Select & Sort while the run waits at its first note.
  ASSERT_TRUE(box().has_value());
  defaults().REPORTKEY = "MBR:NameKey";
  defaults().REPORTFILTER = "MBR:MemberNumber = 4";
  GLO.PRINTPAGERANGEYN = 1;
  GLO.PrintFromPage = GLO.PrintToPage = 9;
  GLO.REPORTSORTMSG1 = "Somebody else's";
  closeSteps();
  const std::string& summary = job(1);
  for (const char* name : {"One", "Two", "Three"}) EXPECT_NE(summary.find(name), std::string::npos) << name;
  EXPECT_EQ(summary.find("Four"), std::string::npos);
  EXPECT_EQ(summary.find("Somebody"), std::string::npos);
  EXPECT_NE(summary.find("39.13"), std::string::npos);  // from the batch total of 300.00
}

TEST_F(TaxInvoicesTest, ACancelledPassKeepsItsLinesAndStillOffersTheSummary) {
  std::vector<test::MemberSeed> many;
  for (int n = 1; n <= 1003; ++n) many.push_back({.id = n, .number = n, .last = "Member"});
  test::seedTypes({{.type = "Full", .fee = "50"}});
  test::seedMembers(many);
  driver_.holdTimers("Rpt_Tax_InvoicesPlus");
  startRun("Rpt_Tax_InvoicesPlus");
  ASSERT_TRUE(isOpen("Rpt_Tax_InvoicesPlus"));
  driver_.window("Rpt_Tax_InvoicesPlus");
  driver_.timer(1);
  driver_.press("?PROGRESS:CANCEL");
  driver_.holdTimers("Rpt_Tax_InvoicesPlus", false);
  closeSteps();
  ASSERT_EQ(printed.size(), 1u);  // the summary only
  const std::string list = emailList();
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1000);
  EXPECT_EQ(response, RequestCancelled);
}

TEST_F(TaxInvoicesTest, OnlyZeroInvoicesPrintNothingYetOfferTheSummary) {
  test::seedMembers({{.id = 1, .number = 1, .last = "Nobody", .type = "None"}});
  startRun("Rpt_Tax_Invoices");
  expectBox("Nothing to print...", "There are no records to print.", "OK");
  closeSteps();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(job(0).find("Zero-Invoice not printed"), std::string::npos);
  EXPECT_EQ(emailList(), "");
}

TEST_F(TaxInvoicesTest, ClubAndTaxNumberChecksEndTheRunBeforeTheList) {
  std::ofstream(dir_ + "/InvEmail.csv") << "kept\r\n";
  for (const char* gst : {"GST123", "", "000-000-000"}) {
    sql("clubdata.tps", std::string("UPDATE records SET GST = '") + gst + "';");
    driver_.start("Rpt_Tax_InvoicesPlus");
    expectBox("No GST number...",
              "Your GST/ABN number is required on a tax invoice.||Select 'Maintenance' > 'Club Details' then the "
              "'Change' |button to add your GST/ABN number.",
              "OK");
    EXPECT_FALSE(box().has_value()) << gst;
  }
  sql("clubdata.tps", "DELETE FROM records;");
  driver_.start("Rpt_Tax_Invoices");
  expectBoxCaption("Subscription fee options...", "&Default");  // the small run asks first
  expectBox("No club details...",
            "Your GST/ABN number is required on a tax invoice.||Select 'Maintenance' > 'Club Details' to insert this "
            "and your clubs address etc.",
            "OK");
  EXPECT_FALSE(box().has_value());
  EXPECT_EQ(emailList(), "kept\r\n");
  EXPECT_TRUE(printed.empty());
}

TEST_F(TaxInvoicesTest, TemplatePickEndings) {
  seedRun();
  addTemplate("Blank", "");
  letters.pick = "Blank";
  startRun("Rpt_Tax_Invoices");
  expectBox("No invoice description...",
            "A tax invoice must have a description.||Select 'Browse Letters' to add an invoice |description in the "
            "'Letter Body'.",
            "OK");
  EXPECT_FALSE(box().has_value());
  startRun("Rpt_Tax_InvoicesPlus");
  expectBox("No invoice description...",
            "A tax invoice must have a description.||Select 'Browse Letters' to add an invoice description in the "
            "'Letter Body'.",
            "OK");
  letters.inUse = true;
  startRun("Rpt_Tax_InvoicesPlus");
  expectBox("Letters file in use.", " Please close the Letters Browse Window then re-select the | option you require.",
            "OK");
  EXPECT_FALSE(box().has_value());
  // Closed without a choice: neither the summary nor the labels.
  letters = {.pick = ""};
  run([] {
    auto& LTR = use<Letters>(fiber::currentThread());
    LTR.LetterBody = "kept from before";
    fiber::call("Rpt_Tax_InvoicesPlus", fiber::currentThread());
  });
  expectBoxCaption("Subscription fee options...", "&Default");
  expectBoxCaption("Subscription tax invoices...", "&Original");
  EXPECT_FALSE(box().has_value());
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(emailList(), "");  // made empty before the pick
}

TEST_F(TaxInvoicesTest, SelectAndSortCancelledOrAFilterThatFailsEndTheRunAtOnce) {
  seedRun();
  selection.cancel = true;
  startRun("Rpt_Tax_InvoicesPlus");
  EXPECT_FALSE(box().has_value());
  selection = {.filter = "MBR:Nonsense = 1"};
  startRun("Rpt_Tax_InvoicesPlus");
  auto b = box();
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->caption, "View Open Error");
  answer("OK");
  EXPECT_FALSE(box().has_value());
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(emailList(), "");
  EXPECT_FALSE(labelsCall.has_value());
}

TEST_F(TaxInvoicesTest, AnEmailListThatCannotBeRemovedEndsTheRunBeforeThePick) {
  seedRun();
  std::filesystem::create_directories(dir_ + "/InvEmail.csv/held");
  letters.inUse = true;  // would say so if the run got as far as the pick
  driver_.start("Rpt_Tax_InvoicesPlus");
  expectBoxCaption("Subscription fee options...", "&Default");
  expectBoxCaption("Subscription tax invoices...", "&Original");
  auto b = box();
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->caption, "InvEmail.csv");
  answer("OK");
  EXPECT_FALSE(box().has_value());
  EXPECT_TRUE(printed.empty());
}

// Another run (at another station) writing its list just now: this run is
// told so and ends before the pick; the other run's list then takes the
// name whole.
TEST_F(TaxInvoicesTest, AnEmailListAnotherRunWritesEndsTheRunBeforeThePick) {
  seedRun();
  base::WholeTextWriter other;
  ASSERT_FALSE(other.open(dir_ + "/InvEmail.csv"));
  ASSERT_FALSE(other.writeLine("the other run's line"));
  letters.inUse = true;  // would say so if the run got as far as the pick
  driver_.start("Rpt_Tax_InvoicesPlus");
  expectBoxCaption("Subscription fee options...", "&Default");
  expectBoxCaption("Subscription tax invoices...", "&Original");
  expectBox("InvEmail.csv",
            "InvEmail.csv is being written by another invoice run just now.||Try again when it has finished.", "OK");
  EXPECT_FALSE(box().has_value());
  EXPECT_TRUE(printed.empty());
  ASSERT_FALSE(other.close());
  EXPECT_EQ(emailList(), "the other run's line\r\n");
}

TEST_F(TaxInvoicesTest, ThePrinterDialogWhenAskedAndItsCancel) {
  seedRun();
  GLO.PRINTDEVICEYN = 1;
  startRun("Rpt_Tax_InvoicesPlus");
  ASSERT_NE(driver_.question(), nullptr);
  EXPECT_EQ(driver_.question()->caption, "Choose Print Device");
  ASSERT_TRUE(driver_.dialog("", false));
  // Aborted: no summary, no labels.
  EXPECT_FALSE(box().has_value());
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(GLO.PRINTDEVICEYN, 0);
}

}  // namespace
}  // namespace qv::receiptstest
