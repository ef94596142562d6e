// The single member's invoice from the member browse and the statement from
// the member's receipts window, against their golden files, and the PDF of
// each invoice layout with the installed fonts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <memory>

#include "data/gst.h"
#include "runtime/report/engine.h"
#include "runtime/report/paint.h"
#include "subscriptions/taxinvoices.h"
#include "support/golden.h"
#include "support/widest.h"
#include "taxinvoices_fixture.h"

namespace qv::receiptstest {
namespace {

class TaxStatementTest : public TaxInvoicesTest {
 protected:
  void SetUp() override {
    TaxInvoicesTest::SetUp();
    test::seedMembers({{.id = 1, .number = 123, .last = "Smith", .first = "John", .salutation = "Mr",
                        .address = "9 Long Road", .city = "Tessmere", .state = "VIC", .zip = "3021",
                        .email = "john@example.org", .alt = "The Smith Family"}});
  }
  // Calls `procedure` as the member browse or the receipts window does:
  // the member (and, for the statement, a receipt of the member) in the
  // thread's buffers, the fee in GLO:TYPEFEE.
  void callFor(const char* procedure, const char* fee, int receipt = 0) {
    GLO.TYPEFEE = *base::Decimal::parse(fee);
    run([this, procedure, receipt] {
      fiber::Thread& t = thread();
      auto& MBR = use<Members2>(t);
      auto& REC = use<SubsRC>(t);
      FileUses uses(MBR, REC);
      MBR.MemberNumber = 123;
      ASSERT_EQ(db::get(MBR, Members2::MEMBERNUMBERKEY), 0);
      REC.ReceiptNumber = receipt;
      if (receipt) { ASSERT_EQ(db::get(REC, SubsRC::ReceiptNumberKey), 0); }
      fiber::call(procedure, t);
      response = t.CallResponse;
    });
  }
  void choosePrinter() {
    ASSERT_NE(driver_.question(), nullptr);
    EXPECT_EQ(driver_.question()->caption, "Choose Print Device");
    ASSERT_TRUE(driver_.dialog("Office"));
  }
};

TEST_F(TaxStatementTest, SingleInvoiceAtZeroTitledAfterTheMember) {
  defaults().SALUTATIONONOFF = 1;
  GLO.FORCEIGNOREALTNAME = 1;  // as an invoice run's Select & Sort leaves it
  callFor("Rpt_Tax_InvoicesPlusSINGLE", "0");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Smith_123");
  test::expectGolden("Rpt_Tax_InvoicesPlusSINGLE", job(0));
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(emailList(), "");  // no e-mail list
  // With the override cleared the alternative name addresses it.
  GLO.FORCEIGNOREALTNAME = 0;
  GLO.PRINTDEVICEYN = 1;
  callFor("Rpt_Tax_InvoicesPlusSINGLE", "55");
  choosePrinter();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_NE(job(1).find("The Smith Family"), std::string::npos);
  EXPECT_NE(job(1).find("55.00"), std::string::npos);
}

TEST_F(TaxStatementTest, ABrowseClosedWithoutAPickSaysSoOnlyOverABlankTemplate) {
  letters.pick = "";
  callFor("Rpt_Tax_InvoicesPlusSINGLE", "10");
  expectBox("No invoice description...",
            "A tax invoice must have a description.||Select 'Browse Letters' to add an invoice description in the "
            "'Letter Body'.",
            "OK");
  EXPECT_EQ(response, RequestCancelled);
  // The thread's template from an earlier pick: it ends silently.
  run([this] {
    auto& LTR = use<Letters>(thread());
    LTR.LetterBody = "From before";
    fiber::call("Rpt_Tax_InvoicesPlusSINGLE", thread());
    response = thread().CallResponse;
  });
  EXPECT_FALSE(box().has_value());
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(response, RequestCancelled);
}

TEST_F(TaxStatementTest, StatementOfPaymentsAndTheBalanceDue) {
  addSub(1, 123, 1, "50");
  addSub(1, 123, 2, "0", "Cancelled");
  addSub(1, 123, 3, "25");
  addSub(2, 124, 4, "99");  // somebody else's
  callFor("Rpt_TaxStatement", "150", 3);
  choosePrinter();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Smith_123");
  test::expectGolden("Rpt_TaxStatement", job(0));
  const std::string& text = job(0);
  EXPECT_NE(text.find("GST contents of balance:  9.78"), std::string::npos);
  EXPECT_NE(text.find("3 receipts"), std::string::npos);
  EXPECT_FALSE(box().has_value());  // no zero-GST warning
}

// A member whose type is exempt from GST: the single invoice and the
// statement show no GST, the totals as they stand, and no warning about a
// zero GST.
TEST_F(TaxStatementTest, ATypeExemptFromGstShowsNone) {
  test::seedTypes({{.type = "Full", .fee = "40", .gst = kGstExempt}});
  using testing::Contains;
  callFor("Rpt_Tax_InvoicesPlusSINGLE", "40");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_THAT(rows(0, 1), Contains("Sub Total 40.00"));
  EXPECT_THAT(rows(0, 1), Contains("GST 0.00"));
  EXPECT_THAT(rows(0, 1), Contains("Total Incl GST 40.00"));
  addSub(1, 123, 1, "15");
  callFor("Rpt_TaxStatement", "40", 1);
  choosePrinter();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_THAT(rows(1, 1), Contains("1 receipts Sub Total: 25.00 GST: 0.00 Total: 15.00"));
  EXPECT_THAT(rows(1, 1), Contains("GST contents of balance:  0 Balance due 25.00"));
  EXPECT_FALSE(box().has_value());
  // Inclusive, the same member's statement holds 3/23 of the balance.
  sql("mtypes.tps", "UPDATE records SET SPAREBYTE1 = 1;");
  callFor("Rpt_TaxStatement", "40", 1);
  choosePrinter();
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_THAT(rows(2, 1), Contains("1 receipts Sub Total: 21.74 GST: 3.26 Total: 15.00"));
}

// The invoices, their summary and the statement over the longest data the
// club's, the type's and the members' fields hold, the largest fee and a
// largest negative override: the printed reports' fit check fails a text
// that runs out of its box or into another (support/layoutcheck.h).
TEST_F(TaxStatementTest, EveryInvoiceFitsTheLongestData) {
  printed.keepFaults();
  sql("clubdata.tps", "DELETE FROM records;");
  add<ClubData>([](ClubData& r) {
    test::fillWidest(r);
    r.RecordNumber = base::Decimal(1);
    r.GST = "123456789012";
  });
  GLO.ClubName = std::string(60, 'W');
  add<MTypes>([](MTypes& r) {
    test::fillWidest(r);
    r.SPAREBYTE1 = 1;
  });
  for (int n : {99998, 99999})
    add<Members2>([n](Members2& r) {
      test::fillWidest(r, n == 99998);
      r.MemberID = n;
      r.MemberNumber = n;
      r.Active = 1;
    });
  add<SubsRC>([](SubsRC& r) {
    test::fillWidest(r);
    r.MemberID = r.MemberNumber = 99999;
    r.ReceiptNumber = 1;
    r.DatePaid = base::Clock::today();
    r.TimePaid = 1;
  });
  selection.filter = "MBR:MemberNumber > 99997";
  for (const char* procedure : {"Rpt_Tax_InvoicesPlus", "Rpt_Tax_Invoices"}) {
    startRun(procedure, "&Override");
    closeSteps();
  }
  for (const char* procedure : {"Rpt_Tax_InvoicesPlusSINGLE", "Rpt_TaxStatement"}) {
    GLO.TYPEFEE = *base::Decimal::parse("999999999.99");
    run([this, procedure] {
      fiber::Thread& t = thread();
      auto& MBR = use<Members2>(t);
      auto& REC = use<SubsRC>(t);
      FileUses uses(MBR, REC);
      MBR.MemberNumber = 99999;
      ASSERT_EQ(db::get(MBR, Members2::MEMBERNUMBERKEY), 0);
      REC.ReceiptNumber = 1;
      ASSERT_EQ(db::get(REC, SubsRC::ReceiptNumberKey), 0);
      fiber::call(procedure, t);
    });
    if (driver_.question()) choosePrinter();
  }
  EXPECT_EQ(printed.size(), 6u);
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

// The remittance slip's member number is whole, up to the largest one a
// member holds.
TEST_F(TaxStatementTest, TheSlipShowsTheLargestMemberNumberWhole) {
  addSub(1, 2147483647, 1, "50");
  callFor("Rpt_TaxStatement", "150", 1);
  choosePrinter();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(job(0).find("Member No."), std::string::npos);
  EXPECT_NE(job(0).find("2147483647"), std::string::npos) << job(0);
}

TEST_F(TaxStatementTest, CreditsZeroGstAndMissingClubDetails) {
  addSub(1, 123, 1, "160");
  callFor("Rpt_TaxStatement", "150", 1);
  choosePrinter();
  EXPECT_NE(job(0).find("10.00-"), std::string::npos) << job(0);  // the minus behind
  EXPECT_NE(job(0).find("GST contents of balance:  -1.3"), std::string::npos) << job(0);
  // A balance of 0.03 holds no GST: the warning follows the printing.
  sql("clubdata.tps", "DELETE FROM records;");
  callFor("Rpt_TaxStatement", "160.03", 1);
  expectBox("WARNING!",
            "Your GST/ABN number is required on a Statement.||Select 'Maintenance' > 'Club Details' to insert this and "
            "your clubs address etc.",
            "OK");
  expectBox("WARNING!",
            "Your GST/ABN number is required on a Statement.||Select 'Maintenance' > 'Club Details' then the 'Change' "
            "|button to add your GST/ABN number.",
            "OK");
  choosePrinter();
  ASSERT_EQ(printed.size(), 2u);
  expectBox("WARNING!", "The GST amount was ZERO! - Is this correct?||Your GST rate is set under File > Program Defaults.",
            "OK");
  // The printer dialog cancelled: nothing printed, nothing said.
  addClub("123-456-789");
  callFor("Rpt_TaxStatement", "150", 1);
  ASSERT_NE(driver_.question(), nullptr);
  ASSERT_TRUE(driver_.dialog("", false));
  EXPECT_FALSE(box().has_value());
  EXPECT_EQ(printed.size(), 2u);
}

// Each invoice layout as a PDF with the installed fonts: one page, and its
// text as the layout places it.
TEST_F(TaxStatementTest, InvoicePdfsWithRealFonts) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name};
  std::unique_ptr<QGuiApplication> app;
  if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
  report::QtMetrics fonts;
  Members2 MBR;
  MBR.MemberNumber = 123;
  MBR.MemberType = "Full";
  InvoiceValues v;
  v.body = "<p>Annual subscription <b>2027/28</b></p>";
  v.taxNumber = "123-456-789";
  v.member(MBR, *base::Decimal::parse("100"), false);
  for (InvoiceLayout kind : {InvoiceLayout::Small, InvoiceLayout::Large}) {
    report::Report r(invoiceLayout(kind, v, MBR, "Tax Invoices"), fonts);
    r.print("detail");
    r.finish();
    ASSERT_EQ(r.pages().size(), 1);
    const std::string pdf = dir_ + "/invoice.pdf";
    ASSERT_TRUE(report::writePdf(r.pages(), pdf));
    const std::string txt = dir_ + "/invoice.txt";
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()), 0);
    std::ifstream in(txt);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* s : {"TAX INVOICE", "100123", "Total Incl GST", "100.00", "13.04", "86.96", "Annual subscription",
                          "GST Number: 123-456-789", "Please write the amount paid"})
      EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    std::filesystem::remove(pdf);
  }
}

}  // namespace
}  // namespace qv::receiptstest
