// The statistics: the four passes over small files against their expected
// figures, the percentages and sentences, the window and the report with
// the figures they clear, the valuation of a selection and the member
// status check against their golden pages.
#include "reports/receipts/statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/globals.h"
#include "common/reportrun.h"
#include "common/statsrun.h"
#include "data/control.h"
#include "data/use.h"
#include "reports/receipts/receiptlistings.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/metrics.h"
#include "support/desktop.h"
#include "support/golden.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv {
namespace {

using test::MemberSeed;
using test::ReceiptSeed;
using test::TypeSeed;

// The result of parse is used unchecked, so the text must be a valid number.
base::Decimal money(const char* s) { return *base::Decimal::parse(s); }

// The tests start the chain of passes or a report in a fiber, answer its boxes through the driver,
// and then look at the figures, either in GLO or in the copy that keepFigures() makes. Tests that
// need the real window leave keepFigures() out.
class StatisticsTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    db::clear(defaults());
    // With the preview turned off, a report goes straight to the "Choose Printer" dialog that
    // print() waits for.
    defaults().USERNOTWANTPREVIEW = 1;
    GLO.ClubName = "Ashby Bowling Club";
    // The report code is handed a pointer to a member of this fixture. TearDown takes it back
    // before the member is destroyed.
    setReportMetrics(&metrics_);
    // Makes the passes, the window and the reports known by name, which the fiber calls below
    // depend on.
    registerReceiptReports();
  }
  void TearDown() override {
    setReportMetrics(nullptr);
    db::clear(defaults());
    resetGlobals();
    DataFolderTest::TearDown();
  }

  // The window stands in by a double that keeps the figures it was given.
  void keepFigures() {
    // Takes the place of the real window under the same name, so it has to come after SetUp has
    // registered the reports. The figures are copied at the moment the window would open.
    fiber::registerProcedure("Win_Statistics", [this](fiber::Thread&) {
      seen = GLO;
      ++shown;
    });
  }

  // Runs the chain as View Statistics does, answering every balance box;
  // returns their captions.
  std::vector<std::string> chain() {
    // The value 1 sends the figures to the window at the end of the passes.
    GLO.StatsToWindow = 1;
    run([] { fiber::call("StatCountTypes", fiber::currentThread()); });
    std::vector<std::string> captions;
    // Asks for the box afresh in each turn, because answering one may bring up the next. The
    // captions therefore come back in the order the checks failed, and an empty list means that
    // everything balanced.
    while (auto b = box()) {
      // The caption is copied before the answer takes the box away.
      captions.push_back(b->caption);
      answer("OK");
    }
    return captions;
  }

  // Runs a report to the printer and returns its pages.
  std::string print(const std::function<void()>& body) {
    // Remembered so that the newest report is returned only if this run added one.
    const std::size_t before = printed.size();
    run(body);
    EXPECT_NE(driver_.question(), nullptr) << "nothing printed";
    // Returns before the question is read through its pointer; the EXPECT above has already
    // recorded the failure.
    if (!driver_.question()) return {};
    EXPECT_EQ(driver_.question()->caption, "Choose Printer");
    EXPECT_TRUE(driver_.dialog("Office"));
    return printed.size() > before ? printed[printed.size() - 1].text : std::string();
  }

  StatisticsFigures seen;
  // Counts the times the double was opened, which shows whether a run reached the window at all.
  int shown = 0;
  report::FixedMetrics metrics_;
  test::PrintedReports printed;
};

// ---- the passes -----------------------------------------------------------------------

TEST_F(StatisticsTest, MembersAreCountedAndValued) {
  keepFigures();
  test::seedTypes({{.type = "Full", .fee = "120"}, {.type = "Junior", .fee = "50"}});
  test::seedMembers({
      {.id = 1, .number = 1, .last = "Adams", .type = "Full", .active = 1, .tag = 1, .cats = {1, 2}, .joined = 80000},
      {.id = 2, .number = 2, .last = "Brown", .type = "Junior", .active = 0, .hl = 1, .subOverride = "60"},
      // Neither active nor inactive, of a type that is gone, no override:
      // counted everywhere but the membership and adds nothing.
      {.id = 3, .number = 3, .last = "Clark", .type = "Ghost", .active = 2, .tag = 1, .hl = 1, .cats = {3}},
      // A negative override counts; a category byte of 2 is in neither count.
      {.id = 4, .number = 4, .last = "Dean", .type = "Full", .active = 1, .subOverride = "-10"},
  });
  // The byte is set with SQL, because the seed names categories by their number and has no place
  // for a value of 2.
  sql("members2.tps", "UPDATE records SET Cat5 = 2 WHERE MemberID = 4;");
  // With no receipts the totals and the sums by method are both zero, so no balance box appears.
  EXPECT_TRUE(chain().empty());
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(seen.STATNOTYPES, 2);
  EXPECT_EQ(seen.STATACTIVE, 2);
  EXPECT_EQ(seen.STATINACTIVE, 1);
  // Active and inactive together, 2 and 1. Clark, with a status of 2, is not in this total
  // although there are four members.
  EXPECT_EQ(seen.STATBOTH, 3);
  // Category n is counted at index n - 1: Adams gives the first two, Clark the third.
  EXPECT_EQ(seen.STATCAT, (std::array<std::int32_t, 12>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // This is Brown. Dean has no category set to 1 either, but the byte of 2 keeps him out of this
  // count as well.
  EXPECT_EQ(seen.HASNOCATS, 1);
  EXPECT_EQ(seen.STATTAGGED, 2);
  EXPECT_EQ(seen.STATHL, 2);
  // Only Adams was given a joining date.
  EXPECT_EQ(seen.HAVENOJOINDATE, 3);
  EXPECT_EQ(seen.SUBSVALUATION.value(), money("170"));  // 120 + 60 + 0 - 10
  // The overrides of Brown, 60, and Dean, -10. The fee of the type is not used for either of them.
  EXPECT_EQ(seen.StatsOverrideCount, 2);
  EXPECT_EQ(seen.StatsBalanceError, 0);
  EXPECT_EQ(seen.StatsIncomplete, 0);
}

// One set of receipts with the outcome expected of it. The boxes are the captions in the order
// they appear. The problem is the receipt number the run must name, or 0 for none.
struct ReceiptCase {
  const char* name;
  std::vector<ReceiptSeed> subs, sundry;  // in file order
  std::vector<std::string> boxes;
  std::int32_t problem;
};

// Every receipt made here has the same member and date, so that only number, method and amount set
// them apart.
ReceiptSeed rc(int n, const char* method, const char* amount) {
  return {.memberId = 1,
          .memberNumber = 1,
          .receipt = n,
          .paid = 80000,
          .name = "Adams, Ann",
          .method = method,
          .amount = amount};
}

TEST_F(StatisticsTest, ReceiptsAreTalliedAndChecked) {
  // A method is known only in its exact letters, though blanks after it do not matter: "Cash   "
  // is cash, "cash" is not. An unknown method adds to the total but to no method, so amounts and
  // counts both fail. In the second case 12 and then 11 are unknown and 11 is named. In the third,
  // 25 and 30 are unknown, and 25 comes first by number.
  const std::vector<ReceiptCase> cases = {
      {"every method and a cancelled receipt balance",
       {rc(1, "Cash", "50"), rc(2, "Cheque", "20"), rc(3, "eftpos", "10"), rc(4, "Cr/Card", "5"), rc(5, "DP", "7"),
        rc(6, "Other", "3"), rc(7, "n/a", "0"), rc(8, "Cash   ", "1")},
       {rc(1, "DP", "4"), rc(2, "Other", "6")},
       {},
       0},
      {"the last unknown subscription method in file order is named",
       {rc(12, "", "10"), rc(11, "cash", "5")},
       {rc(30, "Bogus", "1"), rc(25, "x", "1")},
       {"Subscription $ total...", "Subscription Receipt count...", "Sundry $ total...", "Sundry Receipts..."},
       11},
      {"with none named there, the first unknown sundry method by number",
       {rc(1, "Cash", "5")},
       {rc(30, "Bogus", "1"), rc(25, "", "2"), rc(26, "n/a", "0")},
       {"Sundry $ total...", "Sundry Receipts..."},
       25},
      {"a cancelled receipt carrying an amount fails the amounts only",
       {rc(1, "n/a", "5")},
       {},
       {"Subscription $ total..."},
       0},
      {"empty files", {}, {}, {}, 0},
  };
  keepFigures();
  for (const ReceiptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case finds a folder where nothing has been seeded yet. The later ones empty both
    // files, since a case may leave one of them unseeded and would otherwise take over the
    // receipts of the case before.
    if (&c != &cases.front())
      for (const char* f : {"subsrc.tps", "sundryrc.tps"}) sql(f, "DELETE FROM records;");
    if (!c.subs.empty()) test::seedSubscriptionReceipts(c.subs);
    if (!c.sundry.empty()) test::seedSundryReceipts(c.sundry);
    EXPECT_EQ(chain(), c.boxes);
    EXPECT_EQ(seen.TAGPROBLEMRC, c.problem);
    // A flag and not a count: it is 1 whether one box appeared or four.
    EXPECT_EQ(seen.StatsBalanceError, c.boxes.empty() ? 0 : 1);
    // The totals must cover every seeded receipt, cancelled and unknown ones included. In the
    // second case the subscriptions come to 2 receipts and 15, though no method holds any of it.
    for (ReceiptBook b : {ReceiptBook::Subscriptions, ReceiptBook::Sundry}) {
      const auto& seeded = b == ReceiptBook::Subscriptions ? c.subs : c.sundry;
      base::Decimal sum;
      for (const ReceiptSeed& r : seeded) sum += money(r.amount.c_str());
      EXPECT_EQ(totalCount(seen, b), static_cast<std::int32_t>(seeded.size()));
      EXPECT_EQ(totalAmount(seen, b).value(), sum);
    }
  }
}

// Each method has an amount of its own, so an amount that lands under the wrong method cannot go
// unnoticed.
TEST_F(StatisticsTest, EveryMethodLandsInItsOwnFigures) {
  keepFigures();
  test::seedSubscriptionReceipts({rc(1, "Cash", "50"), rc(2, "Cheque", "20"), rc(3, "eftpos", "10"),
                                  rc(4, "Cr/Card", "5"), rc(5, "DP", "7"), rc(6, "Other", "3"), rc(7, "n/a", "0")});
  test::seedSundryReceipts({rc(1, "DP", "4"), rc(2, "n/a", "0"), rc(3, "n/a", "0")});
  EXPECT_TRUE(chain().empty());
  // In the order of kMethods, which the loop below walks by the same index: cash, cheque, eftpos,
  // card, direct credit, other.
  const char* amounts[] = {"50", "20", "10", "5", "7", "3"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(kMethods[i].count(seen, ReceiptBook::Subscriptions), 1) << kMethods[i].code;
    EXPECT_EQ(kMethods[i].amount(seen, ReceiptBook::Subscriptions).value(), money(amounts[i])) << kMethods[i].code;
  }
  EXPECT_EQ(seen.STATNOCANCELLEDSUB, 1);
  EXPECT_EQ(seen.STATSUNDRYDCNORC, 1);
  EXPECT_EQ(seen.STATSUNDRYDCRC.value(), money("4"));
  EXPECT_EQ(seen.STATNOCANCELLEDSUNDRY, 2);
  // One direct credit and two cancelled receipts: the total counts cancelled ones too.
  EXPECT_EQ(seen.STATTOTALNOSUNDRYRC, 3);
}

// 40000 and 36000 are both above 32767, the most a signed 16-bit counter can hold.
TEST_F(StatisticsTest, FortyThousandReceiptsCountRight) {
  keepFigures();
  std::vector<ReceiptSeed> many;
  // Every tenth receipt is cancelled with an amount of 0. That gives 4000 cancelled and 36000 cash
  // receipts of 1 each.
  for (int n = 1; n <= 40000; ++n) many.push_back(rc(n, n % 10 == 0 ? "n/a" : "Cash", n % 10 == 0 ? "0" : "1"));
  test::seedSubscriptionReceipts(many);
  EXPECT_TRUE(chain().empty());
  EXPECT_EQ(seen.STATNOCASHRC, 36000);
  EXPECT_EQ(seen.STATNOCANCELLEDSUB, 4000);
  EXPECT_EQ(seen.STATTOTALNORC, 40000);
  EXPECT_EQ(seen.STATRCSUBTOTALRC.value(), money("36000"));
}

TEST_F(StatisticsTest, EachRunStartsFromZero) {
  keepFigures();
  test::seedTypes({{.type = "Full", .fee = "120"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .type = "Full"}});
  test::seedSubscriptionReceipts({rc(1, "Cash", "50")});
  // If the second run added to the first, there would be 2 members, a valuation of 240 and 2
  // receipts below.
  chain();
  chain();  // the double clears nothing, as a window that is still open would
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(seen.STATBOTH, 1);
  EXPECT_EQ(seen.SUBSVALUATION.value(), money("120"));
  EXPECT_EQ(seen.STATTOTALNORC, 1);
}

TEST_F(StatisticsTest, CancelInPassTwoGoesOnAndMarksTheRunIncomplete) {
  keepFigures();
  test::seedTypes({{.type = "Full", .fee = "120"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .type = "Full"},
                     {.id = 2, .number = 2, .last = "Brown", .type = "Full"}});
  test::seedSubscriptionReceipts({rc(1, "Cash", "50")});
  // Holds the second pass at its start, so that its window is there to be cancelled before any
  // member has been counted.
  driver_.holdTimers("StatCountMembers");
  GLO.StatsToWindow = 1;
  // Started by hand and not with chain(), because Cancel has to be pressed before the run reaches
  // its end.
  run([] { fiber::call("StatCountTypes", fiber::currentThread()); });
  driver_.window("StatCountMembers");
  ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
  // The single cash receipt balances, and a cancelled pass brings up no message of its own.
  EXPECT_FALSE(box());
  ASSERT_EQ(shown, 1);
  // The first pass was over before the cancelling, so its figure stands while the member count
  // below stays at 0.
  EXPECT_EQ(seen.STATNOTYPES, 1);
  EXPECT_EQ(seen.STATBOTH, 0);
  EXPECT_EQ(seen.STATTOTALNORC, 1) << "the later passes still ran";
  EXPECT_EQ(seen.StatsIncomplete, 1);
}

TEST_F(StatisticsTest, TheFirstPassHandsOverTheToolbarsMark) {
  keepFigures();
  // Set as if by the toolbar. The run must clear it, although the window here is only a double
  // that clears nothing.
  GLO.StatsWindowOpen = 1;
  chain();
  EXPECT_EQ(GLO.StatsWindowOpen, 0);
  // Neither window nor report for another value.
  GLO.StatsToWindow = 2;
  run([] { fiber::call("StatCountTypes", fiber::currentThread()); });
  // Still the one opening from chain(): the second run added none.
  EXPECT_EQ(shown, 1);
}

// A run is under way from its start until its window or report closes: a
// second one, window or report, is refused meanwhile, so the figures are
// never added twice or cleared under the first.
TEST_F(StatisticsTest, ASecondRunIsRefusedUntilTheFirstOneHasClosed) {
  // One member with a fee of 120 and one receipt. Figures that were added twice would read 2, 240
  // and 2.
  test::seedTypes({{.type = "Full", .fee = "120"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .type = "Full"}});
  test::seedSubscriptionReceipts({rc(1, "Cash", "50")});
  const std::string refused =
      "Statistics are already being gathered or shown.||Please close the Statistics window or report before "
      "starting another run.";
  // Tries to start another run of the given kind. It must be refused, with a message for the user.
  auto second = [&](StatsOutput output) {
    run([output] { EXPECT_EQ(StartStatisticsRun(nullptr, output), StatsStart::Refused); });
    expectBox("Statistics...", refused, "OK");
  };
  // Stops the first run between its passes, where no statistics window is open yet. The refusal
  // must therefore rest on the run itself and not on the window.
  driver_.holdTimers("StatCountMembers");
  run([] { EXPECT_EQ(StartStatisticsRun(nullptr, StatsOutput::Window), StatsStart::Started); });
  driver_.window("StatCountMembers");  // past the first pass
  second(StatsOutput::Window);
  second(StatsOutput::Report);
  driver_.holdTimers("StatCountMembers", false);
  driver_.run();
  // The real window is used here. While it stays open the run still counts as under way, although
  // the passes are done.
  ASSERT_TRUE(isOpen("Win_Statistics"));
  second(StatsOutput::Report);
  EXPECT_EQ(GLO.STATBOTH, 1);
  EXPECT_EQ(GLO.SUBSVALUATION.value(), money("120"));
  EXPECT_EQ(GLO.STATTOTALNORC, 1);
  EXPECT_EQ(GLO.StatsToWindow, 1) << "the refused report changed nothing";

  driver_.window("Win_Statistics");
  ASSERT_TRUE(driver_.press("?Close"));
  // Closing the window ends the run, and only then can the report below be started.
  EXPECT_FALSE(StatisticsRunUnderWay());
  // The report now runs, from zero, and frees the way when it ends.
  run([] { EXPECT_EQ(StartStatisticsRun(nullptr, StatsOutput::Report), StatsStart::Started); });
  driver_.run();
  ASSERT_NE(driver_.question(), nullptr);
  EXPECT_TRUE(driver_.dialog("Office"));
  ASSERT_FALSE(printed.empty());
  // 120.00 is the valuation of this run alone. 240.00 would mean that the figures of the first run
  // were still there when the second one added its own.
  EXPECT_NE(printed[printed.size() - 1].text.find("120.00"), std::string::npos);
  EXPECT_EQ(printed[printed.size() - 1].text.find("240.00"), std::string::npos);
  EXPECT_FALSE(StatisticsRunUnderWay());
  // The report has to clear this mark itself when it ends, or later runs would be refused.
  EXPECT_EQ(GLO.StatsReportRunning, 0);
}

// ---- what the window and the report work out ---------------------------------------------

TEST(StatisticsSentences, PercentagesRoundAsTheClubExpects) {
  // With no members at all the result is 0 and nothing is divided by zero. The same holds below
  // for a valuation of 0.
  EXPECT_EQ(activePercent(0, 0), 0);
  EXPECT_EQ(activePercent(2, 3), 67);  // 66.67 -> 66.7 -> 67
  EXPECT_EQ(activePercent(92, 100), 92);
  EXPECT_EQ(receiptsPercent(money("150"), money("200")), 75);
  // This percentage is cut and not rounded, unlike the one for active members, where 66.67 becomes
  // 67.
  EXPECT_EQ(receiptsPercent(money("99.99"), money("200")), 49);  // 49.995, the fraction dropped
  // More received than the valuation gives a figure above 100; it is not held down to 100.
  EXPECT_EQ(receiptsPercent(money("300"), money("200")), 150);
  EXPECT_EQ(receiptsPercent(money("50"), money("0")), 0);
  StatisticsFigures f;
  f.STATACTIVE = 2;
  f.STATBOTH = 3;
  f.HASNOCATS = 1;
  f.StatsOverrideCount = 1;
  StatisticsSentences s = statisticsSentences(f);
  EXPECT_EQ(s.PERCENTMSG, "Active membership is 67% of the total membership.");
  EXPECT_EQ(s.PERCENTMSG2, "Subscription receipts are 0% of the subscription valuation.");
  EXPECT_EQ(s.OVERRIDEMSG, "Subscription valuation includes 1 subscription overrides.");
  // Members with a category are those not counted as having none: 3 - 1 = 2.
  EXPECT_EQ(s.HASCAT, 2);
  f.StatsOverrideCount = 0;
  EXPECT_EQ(statisticsSentences(f).OVERRIDEMSG, "There are no Subscription Overrides.");
}

TEST(StatisticsSentences, GstNoteAndStatusReasons) {
  // A fraction of zero is dropped, so 15.0 reads 15%, while 12.5 keeps its digit and 10 keeps its
  // zero. A rate of zero changes the whole sentence.
  EXPECT_EQ(gstNote(money("15.0")), "Totals inclusive of GST @ 15%");
  EXPECT_EQ(gstNote(money("12.5")), "Totals inclusive of GST @ 12.5%");
  EXPECT_EQ(gstNote(money("10")), "Totals inclusive of GST @ 10%");
  EXPECT_EQ(gstNote(money("0.0")), "Totals exclusive of GST tax");
  // A number of 0 stands for no receipt, and a number with an amount of 0 for a cancelled one. The
  // retain mark matters in the first two cases, which differ in nothing else. The last case fits
  // none of the reasons and gets the general sentence.
  struct Case {
    int number;
    const char* amount;
    int active, retain;
    const char* reason;
  } cases[] = {
      {0, "0", 1, 1, "OK-No receipt but 'Active' is set to retain."},
      {0, "0", 1, 0, "Member Active but no receipt processed."},
      {5, "20", 0, 1, "Member Inactive but receipt processed."},
      {5, "0", 1, 0, "Member has a cancelled receipt."},
      {0, "-5", 0, 0, "Reason not established but should be checked"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(statusReason(c.number, money(c.amount), std::uint8_t(c.active), std::uint8_t(c.retain)), c.reason);
}

// ---- the window --------------------------------------------------------------------

TEST_F(StatisticsTest, TheWindowShowsTheFiguresAndClearsThemAsItCloses) {
  test::seedTypes({{.type = "Full", .fee = "200"}});
  // One active member of two gives the 50% below. Both have the fee of 200, and the inactive one
  // is valued too, which makes 400.
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .type = "Full"},
                     {.id = 2, .number = 2, .last = "Brown", .type = "Full", .active = 0}});
  // The receipt without a method still counts in the total: 150 + 10 = 160, which is 40% of 400.
  // Without it the window would say 37%.
  test::seedSubscriptionReceipts({rc(1, "Cash", "150"), rc(2, "", "10")});
  // Only the subscription checks fail, as the sundry file has no receipts to put out of balance.
  EXPECT_EQ(chain(), (std::vector<std::string>{"Subscription $ total...", "Subscription Receipt count..."}));
  ui::Window& w = driver_.window("Win_Statistics");
  EXPECT_EQ(w.title(), "Statistics...");
  EXPECT_EQ(w["?LOC:PERCENTMSG"].screen(), "Active membership is 50% of the total membership.");
  EXPECT_EQ(w["?LOC:PERCENTMSG2"].screen(), "Subscription receipts are 40% of the subscription valuation.");
  // The number of the receipt with the blank method, padded to four digits.
  EXPECT_EQ(w["?TAGPROBLEMRC"].screen(), "0002");
  // The failed balance shows the cross in place of the tick. The note for an incomplete run stays
  // hidden, because no pass was cancelled.
  EXPECT_FALSE(w["?CrossImage"].hidden());
  EXPECT_TRUE(w["?TickImage"].hidden());
  EXPECT_TRUE(w["?Incomplete"].hidden());
  // Kept to show below that the second call leaves the first window in charge and does not put its
  // own thread in its place.
  const int thread = GLO.StatsWindowThread;
  EXPECT_GT(thread, 0);
  // A second run's window brings this one forward and clears nothing.
  run([] { fiber::call("Win_Statistics", fiber::currentThread()); });
  EXPECT_TRUE(isOpen("Win_Statistics"));
  EXPECT_EQ(GLO.StatsWindowThread, thread);
  EXPECT_EQ(GLO.STATBOTH, 2);
  driver_.window("Win_Statistics");
  ASSERT_TRUE(driver_.press("?Close"));
  EXPECT_FALSE(isOpen("Win_Statistics"));
  // A fresh set of figures serves as the zero state to compare with.
  const StatisticsFigures zero;
  EXPECT_EQ(GLO.STATBOTH, zero.STATBOTH);
  EXPECT_TRUE(GLO.SUBSVALUATION.value().isZero());
  EXPECT_EQ(GLO.TAGPROBLEMRC, 0);
  EXPECT_EQ(GLO.StatsBalanceError, 0);
  EXPECT_EQ(GLO.StatsWindowThread, 0);
  EXPECT_EQ(GLO.StatsToWindow, 0);
}

// An amount from a million up groups its thousands in the window as the
// report prints it, standing under the smaller amounts of its column.
TEST_F(StatisticsTest, TheWindowGroupsLargeAmountsAsTheReportDoes) {
  test::seedTypes({{.type = "Full", .fee = "200"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .type = "Full"}});
  test::seedSubscriptionReceipts({rc(1, "Cash", "1450028.48"), rc(2, "Cheque", "271285.34")});
  chain();
  ui::Window& w = driver_.window("Win_Statistics");
  // Cuts the blanks that line the figure up in its column. A text of blanks alone gives an empty
  // string. "  50.00 " starts at 2 and ends at 6, so five characters are taken.
  auto shown = [&](const char* id) {
    const std::string s = w[id].screen();
    const std::size_t from = s.find_first_not_of(' '), to = s.find_last_not_of(' ');
    return from == std::string::npos ? std::string() : s.substr(from, to - from + 1);
  };
  EXPECT_EQ(shown("?SubCash:Amount"), "1,450,028.48");
  EXPECT_EQ(shown("?SubCheque:Amount"), "271,285.34");
  // The sum of the two amounts above, grouped in the same way.
  EXPECT_EQ(shown("?SubTotal:Amount"), "1,721,313.82");
  ASSERT_TRUE(driver_.press("?Close"));
}

// ---- the statistics report ----------------------------------------------------------

void someFigures() {
  // Writes the figures straight into GLO, so the report can be tested without running the passes.
  // The first and the last of the twelve categories are filled, to show both ends of the list.
  GLO.STATNOTYPES = 3;
  GLO.STATACTIVE = 92;
  GLO.STATINACTIVE = 8;
  GLO.STATBOTH = 100;
  GLO.STATCAT[0] = 40;
  GLO.STATCAT[11] = 2;
  GLO.HASNOCATS = 30;
  GLO.STATTAGGED = 5;
  GLO.HAVENOJOINDATE = 1;
  GLO.SUBSVALUATION = money("2000");
  GLO.StatsOverrideCount = 4;
  GLO.STATRCSUBCASH = money("1500");
  GLO.STATNOCASHRC = 30;
  GLO.STATNOCANCELLEDSUB = 2;
  // The total is 10 above the cash, and the count of 33 is one above 30 and 2, as if receipt 77
  // had an unknown method. The report goes by StatsBalanceError for its warning and does not add
  // up the figures, so this alone prints none.
  GLO.STATRCSUBTOTALRC = money("1510");
  GLO.STATTOTALNORC = 33;
  GLO.STATSUNDRYDCRC = money("12.5");
  GLO.STATSUNDRYDCNORC = 1;
  GLO.STATSUNDRYTOTALRC = money("12.5");
  GLO.STATTOTALNOSUNDRYRC = 1;
  GLO.TAGPROBLEMRC = 77;
}

TEST_F(StatisticsTest, TheReportPrintsOnePageAndClearsTheFigures) {
  someFigures();
  // Set by hand, as the report is called directly here; the report must clear it when it ends.
  GLO.StatsReportRunning = 1;
  std::string page = print([] { fiber::call("Rpt_Statistics_General", fiber::currentThread()); });
  test::expectGolden("Rpt_Statistics_General", page);
  EXPECT_EQ(page.find("WARNING"), std::string::npos) << "no check failed";
  EXPECT_EQ(GLO.STATBOTH, 0);
  EXPECT_EQ(GLO.TAGPROBLEMRC, 0);
  EXPECT_EQ(GLO.StatsReportRunning, 0);

  // The first report has cleared the figures, so they are filled in again for the page with the
  // warnings.
  someFigures();
  GLO.StatsBalanceError = 1;
  GLO.StatsIncomplete = 1;
  test::expectGolden("Rpt_Statistics_General_warning",
                     print([] { fiber::call("Rpt_Statistics_General", fiber::currentThread()); }));
}

// Totals past a million print grouped as the rows above them do.
TEST_F(StatisticsTest, TheTotalsRowGroupsItsFiguresAsItsRows) {
  someFigures();
  GLO.STATRCSUBCASH = money("1721313.82");
  GLO.STATRCSUBTOTALRC = money("1721313.82");
  const std::string page = print([] { fiber::call("Rpt_Statistics_General", fiber::currentThread()); });
  EXPECT_EQ(page.find("1721313.82"), std::string::npos) << page;
  std::size_t grouped = 0;
  // Each search starts one place after the last hit, so the loop moves on and ends when nothing
  // more is found.
  for (std::size_t at = 0; (at = page.find("1,721,313.82", at)) != std::string::npos; ++at) ++grouped;
  EXPECT_GE(grouped, 2u) << page;  // the cash row and the totals row at least
}

TEST_F(StatisticsTest, ACancelledPrinterDialogStillClearsTheFigures) {
  someFigures();
  GLO.StatsReportRunning = 1;
  // Called without print(), which would choose a printer, because here the dialog has to be
  // cancelled.
  run([] { fiber::call("Rpt_Statistics_General", fiber::currentThread()); });
  ASSERT_NE(driver_.question(), nullptr);
  driver_.dialog("", false);
  EXPECT_TRUE(printed.empty());
  // The clearing must not depend on a page having been printed. Otherwise these figures and the
  // running mark would be left for the next run.
  EXPECT_EQ(GLO.STATBOTH, 0);
  EXPECT_EQ(GLO.StatsReportRunning, 0);
}

// ---- the valuation and the status check ---------------------------------------------------

TEST_F(StatisticsTest, ValuationOfTheSelection) {
  test::seedTypes({{.type = "Full", .fee = "120"}, {.type = "Junior", .fee = "50"}});
  // One member for each way a value can arise: the fee of the type, an override in its place, a
  // type that is not on file, and a negative override.
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .first = "Ann", .type = "Full"},
                     {.id = 2, .number = 2, .last = "Brown", .first = "Bob", .type = "Full", .subOverride = "60"},
                     {.id = 3, .number = 3, .last = "Clark", .first = "Cy", .type = "Ghost"},
                     {.id = 4, .number = 4, .last = "Dean", .first = "Di", .type = "Junior", .subOverride = "-5"}});
  // Set once, before the loop. The first report puts it back to Labels, so the second and third
  // start from Labels and must still print.
  GLO.SelectRunKind = SelectRun::SubscriptionValuation;
  GLO.REPORTSORTMSG2 = "Member Number.";
  GLO.REPORTSORTMSG1 = "All Members";
  struct Case {
    const char *rate, *note;
  } cases[] = {{"15", "Totals inclusive of GST @ 15%"},
               {"12.5", "Totals inclusive of GST @ 12.5%"},
               {"0", "Totals exclusive of GST tax"}};
  for (const Case& c : cases) {
    GLO.GST = money(c.rate);
    std::string pages =
        print([] { fiber::call("Rpt_Statistics_ValuationOfSubscriptionsSelection", fiber::currentThread()); });
    EXPECT_NE(pages.find(c.note), std::string::npos) << c.rate;
    // The other rates are checked by their note alone; one golden covers the rest of the page.
    if (std::string(c.rate) == "15") test::expectGolden("Rpt_Statistics_ValuationOfSubscriptionsSelection", pages);
    EXPECT_EQ(GLO.SelectRunKind, SelectRun::Labels);
  }
}

TEST_F(StatisticsTest, StatusCheckListsEachIrregularity) {
  // Adams is active without a receipt but set to be retained, and Brown the same without that
  // mark. Clark is inactive but paid. Dean paid and then had a cancelled receipt, and Evans is
  // inactive with just a cancelled one. Fox, active and paid, is the regular member.
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .first = "Ann", .active = 1, .retain = 1},
                     {.id = 2, .number = 2, .last = "Brown", .first = "Bob", .active = 1},
                     {.id = 3, .number = 3, .last = "Clark", .first = "Cy", .active = 0},
                     {.id = 4, .number = 4, .last = "Dean", .first = "Di", .active = 1},
                     {.id = 5, .number = 5, .last = "Evans", .first = "Em", .active = 0},
                     {.id = 6, .number = 6, .last = "Fox", .first = "Fay", .active = 1}});
  // The date rises with the receipt number, so the order by number and the order by date agree.
  auto paid = [](int member, int n, const char* method, const char* amount) {
    return ReceiptSeed{.memberId = member,
                       .memberNumber = member,
                       .receipt = n,
                       .paid = 80000 + n,
                       .method = method,
                       .amount = amount};
  };
  test::seedSubscriptionReceipts({paid(3, 10, "Cash", "20"), paid(3, 11, "Cheque", "25"), paid(4, 12, "Cash", "20"),
                                  paid(4, 13, "n/a", "0"), paid(5, 14, "n/a", "0"), paid(6, 15, "Cash", "20")});
  std::string pages;
  {
    const std::size_t before = printed.size();
    // print() does not fit here, because the check first explains itself in a box that has to be
    // answered before the printer dialog comes.
    run([] { fiber::call("Rpt_Statistics_TestValidation", fiber::currentThread()); });
    expectBox("Member Status Check",
              "This process will test all members for...||1.  'Active' members without a subscription receipt.|2.  "
              "'Inactive' members with a subscription receipt.|3.  Members that have a cancelled receipt.",
              "OK");
    ASSERT_TRUE(driver_.dialog("Office"));
    ASSERT_EQ(printed.size(), before + 1);
    pages = printed[before].text;
  }
  test::expectGolden("Rpt_Statistics_TestValidation", pages);
  EXPECT_EQ(pages.find("Page"), std::string::npos) << "no page number";
}

TEST_F(StatisticsTest, StatusCheckWithNothingIrregularSaysSo) {
  // One active member with a paid receipt, so nothing is irregular and both counts in the closing
  // message are 1.
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .active = 1}});
  test::seedSubscriptionReceipts({rc(1, "Cash", "20")});
  run([] { fiber::call("Rpt_Statistics_TestValidation", fiber::currentThread()); });
  // The explanation at the start comes up here too. Its wording is checked in the test above, so
  // it is just answered.
  answer("OK");
  expectBox("Process complete...",
            "No Status or Subscription receipt irregularities found.||1  Members and 1 Subscription receipts checked.",
            "OK");
  // The message takes the place of the report: no empty page is printed.
  EXPECT_TRUE(printed.empty());
}

}  // namespace
}  // namespace qv
