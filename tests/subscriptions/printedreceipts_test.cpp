// The printed receipts against their golden files: the member's list with
// the count and total, the name and address lines, and the club's GST
// identification by country and club record.
#include <gtest/gtest.h>

#include "common/printing.h"
#include "common/reportrun.h"
#include "receipts_fixture.h"
#include "runtime/report/metrics.h"
#include "runtime/report/text_render.h"
#include "support/golden.h"

namespace qv::receiptstest {
namespace {

// Runs the receipt reports with the print job output replaced by a lambda that renders each job to
// text and appends it to pages, so a test reads what would have been printed. SetUp gives every
// test the same club, two members and a club record holding a GST number. Tests add receipts
// first, then call a report, then compare the whole page with its golden file or look only at its
// footer lines. The output hook and the metrics are global settings that point into the fixture,
// so TearDown clears both.
class PrintedReceiptsTest : public ReceiptsTest {
 protected:
  void SetUp() override {
    ReceiptsTest::SetUp();
    GLO.ClubName = "Tessmere Bowling Club";
    defaults().USERNOTWANTPREVIEW = 1;  // straight to the default printer
    setReportMetrics(&metrics_);  // a text that may shrink is measured
    setPrintJobOutput(
        [this](const report::PageQueue& q, const std::string&, const std::string&, const report::BetweenPages&) {
          pages.push_back(report::renderText(q));
          return true;
        });
    addType("Full", "50");
    addMember(1, 40, 1);
    addMember(2, 41, 1);
    add<ClubData>([](ClubData& r) {
      r.RecordNumber = 1;
      r.GST = "12-345-678";
    });
  }
  void TearDown() override {
    setReportMetrics(nullptr);
    setPrintJobOutput(nullptr);
    ReceiptsTest::TearDown();
  }
  // Erases record after record until next returns nonzero at the end of the file; an already empty
  // file is left as it is.
  void removeClubRecord() {
    run([&] {
      auto& CLB = use<ClubData>(thread());
      FileUses uses(CLB);
      db::set(CLB);
      while (db::next(CLB) == 0) db::erase(CLB);
    });
  }
  // The footer's lines of the first page.
  std::vector<std::string> footer() const {
    std::vector<std::string> out;
    // at throws when no page was captured, so callers check pages first.
    std::istringstream in(pages.at(0));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("1 footer", 0) == 0) out.push_back(line);
    return out;
  }
  std::vector<std::string> pages;
  report::FixedMetrics metrics_;
};

TEST_F(PrintedReceiptsTest, SubscriptionReceiptsOfTheMember) {
  addSub(1, 40, 3, "20");
  addSub(1, 40, 5, "0", "Cancelled");
  addSub(2, 41, 6, "99");
  // The other member's receipt 6 and the cancelled receipt 5 lie between this member's 3 and 7, so
  // the golden page covers both.
  addSub(1, 40, 7, "12.5");
  call("Rpt_MembersSubReceipts", 1, NoRequest, 5);
  ASSERT_EQ(pages.size(), 1u);
  test::expectGolden("Rpt_MembersSubReceipts", pages[0]);
}

TEST_F(PrintedReceiptsTest, SundryReceiptsWithoutATitleOrClubRecord) {
  run([&] {
    auto& MBR = use<Members2>(thread());
    FileUses uses(MBR);
    // The key field is set before the get, which loads the whole record; the put then changes only
    // the two fields assigned below.
    MBR.MemberID = 1;
    ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0);
    MBR.SALUTATION = "";
    MBR.ADDRESS2 = "Flat 2";
    ASSERT_EQ(db::put(MBR), 0);
  });
  removeClubRecord();
  addSundry(1, 40, 1, "10");
  addSundry(1, 40, 2, "20");
  addSundry(1, 40, 4, "0", "Cancelled");
  call("Rpt_MembersSundryReceipts", 1, NoRequest, 2);
  ASSERT_EQ(pages.size(), 1u);
  test::expectGolden("Rpt_MembersSundryReceipts", pages[0]);
}

TEST_F(PrintedReceiptsTest, GstIdentificationByCountryAndClubRecord) {
  addSub(1, 40, 1, "20");
  addSundry(1, 40, 1, "10");
  struct Case {
    const char* report;
    int country;
    bool clubRecord;
    // Country 1 with the club record expects the label and number on the subscription receipt;
    // country 2 without the record expects the label.
    const char* line;  // the footer's last text, "" none
  } cases[] = {
      {"Rpt_MembersSubReceipts", 1, true, "GST No. 12-345-678"},
      {"Rpt_MembersSubReceipts", 2, false, "GST No."},
      {"Rpt_MembersSubReceipts", 3, true, ""},
      {"Rpt_MembersSundryReceipts", 3, true, " 12-345-678"},
      {"Rpt_MembersSundryReceipts", 1, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " " + std::to_string(c.country));
    if (!c.clubRecord) removeClubRecord();
    defaults().GST = static_cast<std::uint8_t>(c.country);
    // The output hook appends, so without this the second case would find two pages.
    pages.clear();
    call(c.report, 1, NoRequest, 1);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> f = footer();
    ASSERT_GE(f.size(), 2u);
    const std::string last = f.back();
    // An empty text would be found in any line, so those cases check that GST is absent.
    if (*c.line) {
      EXPECT_NE(last.find(c.line), std::string::npos) << last;
    } else {
      EXPECT_EQ(last.find("GST"), std::string::npos) << last;
    }
    // Puts the record back, as the cases share one database and the next may need it.
    if (!c.clubRecord)
      add<ClubData>([](ClubData& r) {
        r.RecordNumber = 1;
        r.GST = "12-345-678";
      });
  }
}

TEST_F(PrintedReceiptsTest, ClubFileHeldByAnotherStationStillGivesTheNumber) {
  addSub(1, 40, 1, "20");
  db::File<ClubData> other;  // another station's open of the club file
  ASSERT_EQ(db::open(other, db::SharedReadWrite), 0);
  call("Rpt_MembersSubReceipts", 1, NoRequest, 1);
  // Closed before the assertions, so a failed one cannot leave the file open.
  db::close(other);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(footer().back().find("GST No. 12-345-678"), std::string::npos);
}

TEST_F(PrintedReceiptsTest, NoReceiptNothingToPrint) {
  call("Rpt_MembersSundryReceipts", 1);
  expectBox("Nothing to print...", "There are no records to print.", "OK");
  EXPECT_TRUE(pages.empty());
}

}  // namespace
}  // namespace qv::receiptstest
