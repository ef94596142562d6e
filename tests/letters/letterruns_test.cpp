// The letter runs from the template pick through Select & Sort and the
// name format to the printed letters and the closing offers, every way
// out of them, and the custom letter font.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "common/callargument.h"
#include "common/codes.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runselection.h"
#include "data/club.h"
#include "data/members.h"
#include "letters/letterruns.h"
#include "letters_fixture.h"
#include "runtime/base/ini.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "support/golden.h"
#include "support/printed.h"

namespace qv::letterstest {
namespace {

// Runs the letter procedures on a simulated desktop: a test seeds the data folder, starts a run by
// name, answers its windows and boxes in the order they appear, and checks the text captured from
// the print jobs. Select & Sort and the mailing list are replaced by doubles that talk to the
// tests through namespace-level variables. The first copies nextSelection into the shared
// settings, the second records the selection the run hands on. nextSelection therefore has to be
// set before the template is picked, because the run calls Select & Sort straight after that
// press.
constexpr const char* kRuns[] = {"Rpt_LettersNormal",          "Rpt_LettersNormalWindowEnv", "Rpt_LettersACFormat",
                                 "Rpt_LettersACFormatWindowEnv", "Rpt_LettersACFormatSINGLE", "Win_LetterSender",
                                 "Win_SelectNSort",            "Rpt_MailingList"};

// What the test's Select & Sort stands for: the choice it leaves, or a cancel.
struct Selection {
  // The defaults describe an unrestricted run in name order, so a test names just the fields it
  // changes. from and to matter when pageRange or numberRange is 1.
  std::string key = "MBR:NameKey", filter{};
  int pageRange = 0, numberRange = 0, from = 0, to = 0;
  int ignoreAlt = 0, ignoreExcluded = 0;
  bool cancel = false;
};

// The doubles are free functions registered by name and cannot reach the fixture, so their input
// and records live here. SetUp resets all three, or one test's choice would leak into the next.
Selection nextSelection;
int selectCalls = 0;
std::vector<std::optional<RunSelection>> mailingLists;  // what each mailing list was handed

void selectAndSortDouble(fiber::Thread& t) {
  ++selectCalls;
  // Both flags have to be up by the time Select & Sort is called. Tests further down check what
  // becomes of the first one on the different ways out.
  EXPECT_EQ(GLO.ShowOverrideOptions, 1);
  EXPECT_EQ(GLO.AllowRangeOptions, 1);
  const Selection& s = nextSelection;
  if (!s.cancel) {
    // The choice lands in two shared places, key and filter in defaults() and the ranges and
    // overrides in GLO. A cancel writes none of them, so the earlier values stay.
    defaults().REPORTKEY = s.key;
    defaults().REPORTFILTER = s.filter;
    GLO.PRINTPAGERANGEYN = static_cast<std::uint8_t>(s.pageRange);
    GLO.PRINTMEMNUMRANGEYN = static_cast<std::uint8_t>(s.numberRange);
    GLO.PrintFromPage = s.from;
    GLO.PrintToPage = s.to;
    GLO.FORCEIGNOREALTNAME = static_cast<std::uint8_t>(s.ignoreAlt);
    GLO.FORCEIGNOREEXCLUFROMLETTERS = static_cast<std::uint8_t>(s.ignoreExcluded);
  }
  // The run learns the outcome from the thread's CallResponse and not from the settings, so this
  // has to be set on both paths.
  t.CallResponse = s.cancel ? RequestCancelled : RequestCompleted;
}

void mailingListDouble(fiber::Thread& t) {
  EXPECT_EQ(TakeArgument(t), 0);
  // held is null when the caller holds no selection, and that is recorded as nullopt. Otherwise a
  // copy is stored, so a test can still read it after the run and its hold have ended.
  const RunSelection* held = heldRunSelection(t);
  mailingLists.push_back(held ? std::optional<RunSelection>(*held) : std::nullopt);
}

class LetterRunsTest : public LettersTest {
 protected:
  void SetUp() override {
    // The base SetUp resets the globals, so it has to come before the club name and ini path are
    // set below.
    LettersTest::SetUp();
    registerLetterRuns();
    fiber::registerProcedure("Win_SelectNSort", selectAndSortDouble);
    fiber::registerProcedure("Rpt_MailingList", mailingListDouble);
    nextSelection = {};
    selectCalls = 0;
    mailingLists.clear();
    GLO.ClubName = "Tessmere Bowling Club";
    GLO.UserIniFile = dir_ + "/tessmere.ini";
    defaults().USERNOTWANTPREVIEW = 1;  // straight to the printer
    setReportMetrics(&metrics_);
  }
  void TearDown() override {
    // metrics_ is a member of the fixture and the report code holds a pointer to it, so the
    // pointer is dropped before the fixture is destroyed.
    setReportMetrics(nullptr);
    for (const char* p : kRuns) fiber::unregisterProcedure(p);
    auto& CTRL = defaults();
    CTRL.USERNOTWANTPREVIEW = 0;
    CTRL.SALUTATIONONOFF = 0;
    CTRL.REPORTKEY = "";
    CTRL.REPORTFILTER = "";
    LettersTest::TearDown();
  }

  // With secondLine false, POSTALADD2 stays as add() cleared it, which gives a return address with
  // one postal line.
  void seedClub(bool secondLine = true) {
    add<ClubData>([&](ClubData& c) {
      c.CLUBNAME = "Tessmere Bowling Club";
      c.POSTALADD1 = "PO Box 12";
      if (secondLine) c.POSTALADD2 = "Main Road";
      c.POSTTOWN = "Tessmere";
      c.ZIPCODE = "3021";
    });
  }
  // Three members in name order Adams, Bloggs, Jones.
  void seedMembers() {
    // The three records differ on purpose-relevant points: Adams has no title, Bloggs has an
    // alternative name, and the numbers lie apart. The filter MBR:MemberNumber > 100, for
    // instance, takes Adams (150) and Bloggs (250) and leaves Jones (7).
    test::seedMembers({{.id = 1, .number = 7, .last = "Jones", .first = "Jim", .salutation = "Mr",
                        .address = "1 High St", .city = "Tessmere", .zip = "3021", .type = "Senior"},
                       {.id = 2, .number = 150, .last = "Adams", .first = "Ann", .address = "2 Low Rd",
                        .address2 = "RD 2", .city = "Tessmere", .zip = "3021", .type = "Junior"},
                       {.id = 3, .number = 250, .last = "Bloggs", .first = "Joe", .salutation = "Mr",
                        .address = "3 Side Lane", .city = "Orville", .zip = "3100", .alt = "Mr & Mrs Joe Bloggs"}});
  }
  // Members 1..n, numbered 100 on, named so that name order is number order.
  void seedNumbered(int n) {
    std::vector<test::MemberSeed> seeds;
    for (int i = 1; i <= n; ++i) {
      char last[16];
      // The zero padding keeps name order equal to number order up to n = 999; unpadded, Member10
      // would sort before Member2. The text takes 10 bytes with its terminator, so it fits the
      // buffer.
      std::snprintf(last, sizeof last, "Member%03d", i);
      seeds.push_back({.id = i, .number = 99 + i, .last = last, .first = "Ann", .address = "1 Road", .city = "Town"});
    }
    test::seedMembers(seeds);
  }

  // Starts a run as the frame does and picks the first template.
  void start(std::string_view procedure) {
    // Both globals are put in place before the start. RunFlag has to begin at 1 for the sender
    // window tests, which check that leaving that window brings it down to 0.
    GLO.SelectRunKind = SelectRun::Letters;
    GLO.RunFlag = 1;
    driver_.start(procedure);
  }
  void pickTemplate() {
    // A failed ASSERT in a helper returns from the helper and not from the test, so the test goes
    // on and its later checks fail too. Look at the first failure reported.
    ASSERT_TRUE(isOpen("BrowseLetters"));
    driver_.window("BrowseLetters");
    driver_.press("?PRTLETTERBUT");
  }
  // The offers at the end, answered No unless asked.
  void declineOffers() {
    // The order is fixed: the mailing list is offered first, and declining it still brings the
    // labels offer.
    expectBox("Mailing Record", "Print a matching MAILING LIST?", "&No");
    expectBox("LABELS", "Print a matching set of MAILING LABELS?", "&No");
  }
  // Through the template and the name format of a plain run.
  void runPlain(std::string_view procedure, std::string_view format = "&4") {
    // Fits the runs that open with the template browse. The window envelope runs ask for the
    // sender first and need their own steps. With the preview off, the letters are already printed
    // when this returns, unless a font or printer dialog or a held timer keeps the run waiting.
    start(procedure);
    pickTemplate();
    expectBoxCaption("Select Name Format...", format);
  }
  void expectBoxCaption(std::string_view caption, std::string_view button) {
    auto b = box();
    // Without a box the helper stops here, before b is dereferenced. The box text is left
    // unchecked, unlike in expectBox.
    ASSERT_TRUE(b) << "no " << caption;
    EXPECT_EQ(b->caption, caption);
    answer(button);
  }

  report::FixedMetrics metrics_;
  test::PrintedReports printed;
};

// Several golden files contain this text, so changing it means renewing them.
const char* kBody = "<p>Your subscription for the coming year is <b>now due</b>.</p><p>Yours faithfully</p>";

// ---- the four layouts and their steps ----------------------------------------------------

TEST_F(LetterRunsTest, NormalLettersOnPlainEnvelopesForTheSelection) {
  seedMembers();
  addTemplate("Renewal", kBody);
  // With salutations on and format &2, the member without a title cannot be greeted as asked,
  // which brings up the note checked below.
  defaults().SALUTATIONONOFF = 1;
  runPlain("Rpt_LettersNormal", "&2");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Letters2");
  test::expectGolden("Rpt_LettersNormal", printed[0].text);
  // Ann Adams has no title: greeted by first name, and counted.
  expectBox("Please note...",
            "1 members do not have a title.||The format used for these members was| changed to: 'Dear FirstName'.",
            "OK");
  declineOffers();
  EXPECT_EQ(selectCalls, 1);
  // The double saw this flag at 1 during the run, so 0 here shows that a completed run lowers it
  // again.
  EXPECT_EQ(GLO.ShowOverrideOptions, 0);
  EXPECT_TRUE(driver_.windows().empty());
}

TEST_F(LetterRunsTest, WindowEnvelopeLettersPrintTheConfirmedReturnLine) {
  seedMembers();
  addTemplate("Renewal", kBody);
  start("Rpt_LettersNormalWindowEnv");
  // The sender window comes before the template browse, and the browse opens after the return line
  // has been confirmed.
  ASSERT_TRUE(isOpen("Win_LetterSender"));
  driver_.window("Win_LetterSender");
  driver_.set("?LOC:LETTERSENDER", "Sender: PO Box 12, Tessmere");
  driver_.press("?Continue");
  expectBox("Please confirm return address...", " Sender: PO Box 12, Tessmere||                          Correct?",
            "&Yes");
  pickTemplate();
  expectBoxCaption("Select Name Format...", "&1");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Letters Env");
  test::expectGolden("Rpt_LettersNormalWindowEnv", printed[0].text);
  declineOffers();
}

TEST_F(LetterRunsTest, AccountLettersCarryTheRemittanceSlip) {
  // An account run needs a club record and ends with a message without one, so the club is seeded
  // even though the test is about the slip.
  seedClub(false);
  seedMembers();
  addTemplate("Renewal", kBody);
  runPlain("Rpt_LettersACFormat", "&3");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Letters");
  test::expectGolden("Rpt_LettersACFormat", printed[0].text);
  declineOffers();
}

// The longest realistic name and town, greeted in full, print whole on the
// letter and its slip (a smaller size, and over two lines on the slip);
// a member an Add Member form has primed meanwhile gets no letter.
TEST_F(LetterRunsTest, AccountLettersPrintTheLongestNameWholeAndNoPrimedMember) {
  seedClub();
  test::seedMembers({{.id = 1, .number = 7, .last = "Featherstonehaugh-Smythe", .first = "Alexandrina-Maria",
                      .salutation = "Mrs", .address = "Flat 12, The Old Rectory Cottages", .city = "Upper Featherstone Height",
                      .zip = "9012"},
                     {.id = 2, .number = 8, .type = "Full", .active = 0, .primed = true}});
  defaults().SALUTATIONONOFF = 1;
  addTemplate("Renewal", kBody);
  for (const char* procedure : {"Rpt_LettersACFormat", "Rpt_LettersNormal"}) {
    SCOPED_TRACE(procedure);
    // Both passes append to the same capture, so it is emptied for the size check below to count
    // one job per pass.
    printed.clear();
    runPlain(procedure, "&1");
    ASSERT_EQ(printed.size(), 1u);
    const std::string& text = printed[0].text;
    // Equal positions mean that the first "Dear " in the text begins the full greeting. A
    // shortened greeting would give npos on the left and a real position on the right.
    EXPECT_EQ(text.find("Dear Mrs Alexandrina-Maria Featherstonehaugh-Smythe"), text.find("Dear "));
    EXPECT_NE(text.find("Upper Featherstone Height  9012"), std::string::npos) << text;
    EXPECT_NE(text.find("Flat 12, The Old Rectory Cottages"), std::string::npos) << text;
    const bool account = std::string_view(procedure) == "Rpt_LettersACFormat";
    // The header's name line, and the slip's (over two lines there).
    std::size_t names = 0;
    // Counts the surname by searching again from one past the last hit. A plain letter has it
    // twice, in the header and in the greeting; the account letter's slip makes it three.
    for (std::size_t at = text.find("Featherstonehaugh-Smythe"); at != std::string::npos;
         at = text.find("Featherstonehaugh-Smythe", at + 1))
      ++names;
    EXPECT_EQ(names, account ? 3u : 2u) << text;
    // Two spaces after Dear are what a greeting without a title leaves, so this pattern would
    // betray a letter to the nameless primed member.
    EXPECT_EQ(text.find("Dear  "), std::string::npos) << "no letter to the primed member";
    declineOffers();
  }
}

TEST_F(LetterRunsTest, AccountLettersForWindowEnvelopesReadTheClubBeforeTheSender) {
  seedClub();
  seedMembers();
  addTemplate("Renewal", kBody);
  start("Rpt_LettersACFormatWindowEnv");
  driver_.window("Win_LetterSender");
  driver_.set("?LOC:LETTERSENDER", "PO Box 12, Tessmere 3021");  // sorts before "Sender:": taken as it is
  driver_.press("?Continue");
  // No confirm box is answered in between: P sorts before S, so this line goes through unasked and
  // the browse has to be open right after Continue.
  pickTemplate();
  expectBoxCaption("Select Name Format...", "&4");
  ASSERT_EQ(printed.size(), 1u);
  // The trailing space belongs to the job name. The plain window envelope run prints as "Letters
  // Env" without it.
  EXPECT_EQ(printed[0].name, "Letters Env ");
  test::expectGolden("Rpt_LettersACFormatWindowEnv", printed[0].text);
  declineOffers();
}

TEST_F(LetterRunsTest, ABodyLongerThanThePageGoesOnWithTheHeaderAndSlipRepeated) {
  seedClub();
  test::seedMembers({{.id = 1, .number = 7, .last = "Jones", .first = "Jim", .address = "1 High St",
                      .city = "Tessmere", .zip = "3021"}});
  std::string body;
  // With the header and slip taking their share, 45 paragraphs overflow the first page, and the
  // golden file holds the continuation.
  for (int i = 1; i <= 45; ++i) body += "<p>Paragraph " + std::to_string(i) + " of the newsletter.</p>";
  addTemplate("Newsletter", body);
  runPlain("Rpt_LettersACFormat", "&4");
  ASSERT_EQ(printed.size(), 1u);
  test::expectGolden("Rpt_LettersACFormat_twopages", printed[0].text);
  declineOffers();
}

// ---- acceptance ---------------------------------------------------------------------------

TEST_F(LetterRunsTest, APageRangePrintsOnlyThoseMembersWithTheirSequenceNumbers) {
  seedNumbered(6);
  addTemplate("Renewal");
  // from and to count positions in the run's order and not member numbers. Positions 3 to 5 are
  // Member003 to Member005, whose numbers are 102 to 104.
  nextSelection = {.pageRange = 1, .from = 3, .to = 5};
  runPlain("Rpt_LettersNormal");
  ASSERT_EQ(printed.size(), 1u);
  const std::string& text = printed[0].text;
  for (const char* absent : {"Member001", "Member002", "Member006"}) EXPECT_EQ(text.find(absent), std::string::npos);
  for (const char* present : {"Member003", "Member004", "Member005"}) EXPECT_NE(text.find(present), std::string::npos);
  // The first letter printed carries 3 and not 1, because the members skipped before the range
  // still use up their sequence numbers.
  EXPECT_NE(text.find("    3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    5\n"), std::string::npos) << text;
  declineOffers();
}

TEST_F(LetterRunsTest, AMemberNumberRangeStillCountsEveryMemberDelivered) {
  seedNumbered(25);  // numbers 100..124
  addTemplate("Renewal");
  // Numbers start at 100 for Member001, so 103 to 105 are Member004 to Member006. Their
  // neighbours, 102 and 106, are checked as absent below, which pins both ends of the range as
  // inclusive.
  nextSelection = {.key = "MBR:MemberKey", .numberRange = 1, .from = 103, .to = 105};
  runPlain("Rpt_LettersNormal");
  ASSERT_EQ(printed.size(), 1u);
  const std::string& text = printed[0].text;
  EXPECT_EQ(text.find("Member003"), std::string::npos);
  EXPECT_NE(text.find("Member004"), std::string::npos);
  EXPECT_NE(text.find("Member006"), std::string::npos);
  EXPECT_EQ(text.find("Member007"), std::string::npos);
  // Member 104 is the fifth delivered.
  EXPECT_NE(text.find("    5\n"), std::string::npos) << text;
  declineOffers();
}

TEST_F(LetterRunsTest, AnExcludedMemberTakesItsNumberButPrintsNoPageUnlessOverridden) {
  seedNumbered(3);
  // The mark is written straight into the stored table, so it has to follow the seeding that
  // creates the record.
  sql("members2.tps", "UPDATE records SET EXCLUFROMLETTERS = 1 WHERE MemberID = 2;");
  addTemplate("Renewal");
  runPlain("Rpt_LettersNormal");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].text.find("Member002"), std::string::npos);
  // Two letters are printed, yet the last one is numbered 3: the excluded member in the middle has
  // used 2.
  EXPECT_NE(printed[0].text.find("    3\n"), std::string::npos);
  declineOffers();
  printed.clear();
  // nextSelection keeps its other fields between runs of one test, so this run differs from the
  // first by the override alone.
  nextSelection.ignoreExcluded = 1;
  runPlain("Rpt_LettersNormal");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(printed[0].text.find("Member002"), std::string::npos);
  declineOffers();
}

TEST_F(LetterRunsTest, ACategoryOrderPrintsItsMembersInNameOrderWithoutTouchingTheSharedFilter) {
  test::seedMembers({{.id = 1, .number = 1, .last = "Zeta", .first = "Zoe", .cats = {3}},
                     {.id = 2, .number = 2, .last = "Alpha", .first = "Al", .cats = {3}},
                     {.id = 3, .number = 3, .last = "Beta", .first = "Bo"}});
  addTemplate("Renewal");
  // Category 3 holds Zeta and Alpha, while the filter names Beta, number 3. Printing the first two
  // and not Beta shows that the category decides and the shared filter is set aside for this run.
  nextSelection = {.key = "MBR:CatKey3", .filter = "MBR:Active=1 AND MBR:MemberNumber=3"};
  runPlain("Rpt_LettersNormal");
  ASSERT_EQ(printed.size(), 1u);
  const std::string& text = printed[0].text;
  EXPECT_EQ(text.find("Beta"), std::string::npos);
  EXPECT_LT(text.find("Alpha"), text.find("Zeta"));
  EXPECT_EQ(defaults().REPORTFILTER.str(), "MBR:Active=1 AND MBR:MemberNumber=3");
  declineOffers();
}

// ---- the closing step and its offers -------------------------------------------------------

TEST_F(LetterRunsTest, TheMatchingListAndLabelsFollowTheRunsSelectionNotAnotherThreads) {
  seedMembers();
  addTemplate("Renewal");
  // With the preview on, the run stops before its closing step, which leaves room to change the
  // shared settings under it.
  defaults().USERNOTWANTPREVIEW = 0;
  nextSelection = {.filter = "MBR:MemberNumber > 100", .pageRange = 1, .from = 1, .to = 2};
  runPlain("Rpt_LettersNormal");
  ASSERT_TRUE(isOpen("PreviewReport"));
  // Another thread's Select & Sort while the preview shows.
  defaults().REPORTKEY = "MBR:MemberKey";
  defaults().REPORTFILTER = "MBR:MemberNumber = 7";
  GLO.PRINTPAGERANGEYN = 0;
  driver_.window("PreviewReport");
  driver_.press("?PrintButton");
  ASSERT_EQ(printed.size(), 1u);
  expectBox("Mailing Record", "Print a matching MAILING LIST?", "&Yes");
  ASSERT_EQ(mailingLists.size(), 1u);
  ASSERT_TRUE(mailingLists[0]);
  // These are the values the run started with. Had it read the shared settings again, the key
  // would be MBR:MemberKey, the filter MemberNumber = 7 and the page range 0.
  EXPECT_EQ(mailingLists[0]->reportKey, "MBR:NameKey");
  EXPECT_EQ(mailingLists[0]->reportFilter, "MBR:MemberNumber > 100");
  EXPECT_EQ(mailingLists[0]->pageRange, 1);
  EXPECT_EQ(mailingLists[0]->to, 2);
  expectBox("LABELS", "Print a matching set of MAILING LABELS?", "&Yes");
  // The labels start with their layout pick, on the run's thread.
  ASSERT_TRUE(isOpen("BrowseLabels"));
  driver_.window("BrowseLabels");
  driver_.close();
  EXPECT_TRUE(driver_.windows().empty());
}

TEST_F(LetterRunsTest, AnEmptySelectionSaysSoAndStillOffersTheListAndLabels) {
  seedMembers();
  addTemplate("Renewal");
  nextSelection.filter = "MBR:MemberNumber = 999";
  runPlain("Rpt_LettersNormal");
  // An empty result still reaches the closing step, so the offers follow this message. A filter
  // that fails ends the run without them.
  expectBox("Nothing to print...", "There are no records to print.", "OK");
  declineOffers();
  EXPECT_TRUE(printed.empty());
}

TEST_F(LetterRunsTest, CancelOnTheProgressWindowPrintsNothingButOffers) {
  seedNumbered(3);
  addTemplate("Renewal");
  // The hold has to be in place before the start. With timers running, the letters would be
  // finished before the progress window could be cancelled.
  driver_.holdTimers("Rpt_LettersNormal");
  runPlain("Rpt_LettersNormal");
  ASSERT_TRUE(isOpen("Rpt_LettersNormal"));
  ui::Window& w = driver_.window("Rpt_LettersNormal");
  EXPECT_EQ(w.title(), "Addressing Letters - Please wait ...");
  driver_.press("?PROGRESS:CANCEL");
  declineOffers();
  EXPECT_TRUE(printed.empty());
  driver_.holdTimers("Rpt_LettersNormal", false);
}

TEST_F(LetterRunsTest, AFilterThatFailsEndsTheRunAfterWarning36WithoutLettersOrOffers) {
  seedMembers();
  addTemplate("Renewal");
  nextSelection.filter = "MBR:NoSuchField = 1";
  runPlain("Rpt_LettersNormal");
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_NE(b->text.find("Invalid Filter Expression"), std::string::npos) << b->text;
  answer("OK");
  EXPECT_FALSE(box());
  EXPECT_TRUE(printed.empty());
  // A filter failure lowers the flag, whereas cancelling Select & Sort leaves it at 1.
  EXPECT_EQ(GLO.ShowOverrideOptions, 0);
}

// ---- ways out before the closing step ------------------------------------------------------

TEST_F(LetterRunsTest, WaysOutBeforeTheLettersEndQuietly) {
  seedMembers();
  addTemplate("Renewal");
  // Select & Sort cancelled: nothing asked or offered, the flags left up.
  nextSelection.cancel = true;
  start("Rpt_LettersNormal");
  pickTemplate();
  EXPECT_FALSE(box());
  EXPECT_EQ(GLO.ShowOverrideOptions, 1);
  // The name format cancelled.
  nextSelection.cancel = false;
  runPlain("Rpt_LettersNormal", "&Cancel");
  EXPECT_FALSE(box());
  // The printer dialog cancelled.
  GLO.PRINTDEVICEYN = 1;
  start("Rpt_LettersNormal");
  pickTemplate();
  GLO.PRINTDEVICEYN = 1;  // ticked in the template browse
  expectBoxCaption("Select Name Format...", "&4");
  ASSERT_NE(driver_.question(), nullptr);
  EXPECT_EQ(driver_.question()->caption, "Choose Print Device");
  // The second argument, false, cancels the dialog. In this run that prints nothing and skips the
  // offers.
  driver_.dialog("", false);
  EXPECT_FALSE(box());
  // The tick survives the cancel here. The letter to one member clears it whichever way the dialog
  // is left.
  EXPECT_EQ(GLO.PRINTDEVICEYN, 1);
  EXPECT_TRUE(printed.empty());
  EXPECT_TRUE(driver_.windows().empty());
}

TEST_F(LetterRunsTest, NoTemplatePickedEndsWithoutAWordOrAnOffer) {
  seedMembers();
  addTemplate("Renewal");
  start("Rpt_LettersNormal");
  driver_.window("BrowseLetters");
  driver_.press("?CLOSE");
  EXPECT_FALSE(box());
  // The template is picked before Select & Sort, so closing the browse means the double is not
  // called.
  EXPECT_EQ(selectCalls, 0);
  EXPECT_TRUE(driver_.windows().empty());
}

TEST_F(LetterRunsTest, AnotherTemplateBrowseMakesTheRunSayTheLettersFileIsInUse) {
  addTemplate("Renewal");
  // This browse stays open on a thread of its own, and that is what makes the run refuse to start.
  driver_.start("BrowseLetters");
  start("Rpt_LettersNormal");
  expectBox("Letters file in use.", " Please close the Letters Browse Window then re-select the | option you require.",
            "OK");
  EXPECT_FALSE(box());
  EXPECT_EQ(selectCalls, 0);
}

TEST_F(LetterRunsTest, AnAccountRunWithoutClubDetailsAsksNothingElse) {
  seedMembers();
  addTemplate("Renewal");
  for (const char* run : {"Rpt_LettersACFormat", "Rpt_LettersACFormatWindowEnv"}) {
    start(run);
    // The club is checked ahead of everything else. The window envelope run shows this box as
    // well, without opening its sender window first.
    expectBox("No club details...", "Select 'Maintenance' > 'Club Details' to insert your clubs address etc.", "OK");
    EXPECT_FALSE(box());
    EXPECT_TRUE(driver_.windows().empty()) << run;
  }
}

TEST_F(LetterRunsTest, CancellingOrClosingTheSenderWindowEndsTheRun) {
  seedMembers();
  addTemplate("Renewal");
  for (bool closeBox : {false, true}) {
    start("Rpt_LettersNormalWindowEnv");
    driver_.window("Win_LetterSender");
    if (closeBox)
      driver_.close();
    else
      driver_.press("?Cancel");
    // start() raised the flag to 1 in this same pass, so 0 comes from the way out being tested.
    EXPECT_EQ(GLO.RunFlag, 0);
    EXPECT_FALSE(isOpen("BrowseLetters"));
    EXPECT_TRUE(driver_.windows().empty());
  }
}

// ---- the custom font ------------------------------------------------------------------------

TEST_F(LetterRunsTest, AConfirmedCustomFontIsKeptAndSetOnEveryControl) {
  // The font the user chose is set on every control: the layout's boxes are
  // not made for it.
  setReportLayoutCheck(nullptr, {});
  seedClub();
  seedNumbered(1);
  addTemplate("Renewal", kBody);
  std::vector<report::Font> fonts;
  // Takes the place of the normal print output and gathers the fonts of each job, reporting
  // success with true. It refers to the local vector, so it has to be removed before the test
  // returns.
  setPrintJobOutput([&](const report::PageQueue& pages, const std::string&, const std::string&,
                        const report::BetweenPages&) {
    for (int i = 0; i < pages.fontCount(); ++i) fonts.push_back(pages.font(i));
    return true;
  });
  auto letterRun = [&](std::string_view fontAnswer) {
    start("Rpt_LettersACFormat");
    pickTemplate();
    GLO.CUSTOMFONT = 1;  // ticked in the template browse
    expectBoxCaption("Select Name Format...", "&4");
    ui::Question* q = driver_.question();
    EXPECT_TRUE(q && q->caption == "Select Custom Font for Report");
    std::string proposed = q ? q->value : "";
    // An empty answer stands for a cancelled font dialog. The run then goes on and still makes its
    // offers, unlike after a cancelled printer dialog.
    driver_.dialog(fontAnswer, !fontAnswer.empty());
    declineOffers();
    return proposed;
  };
  EXPECT_EQ(letterRun(""), ",0,0,400,0,0,0");  // nothing kept yet; cancelled: nothing written
  EXPECT_EQ(base::readIni(GLO.UserIniFile.str(), "Fonts", "FontNameRpt_LettersACFormat"), "");
  // The first run printed with the layout's own fonts, which would fail the checks below if they
  // stayed in the list.
  fonts.clear();
  letterRun("Courier New,12,255,700,1,1,0");
  EXPECT_EQ(base::readIni(GLO.UserIniFile.str(), "Fonts", "FontNameRpt_LettersACFormat"), "Courier New");
  EXPECT_EQ(base::readIni(GLO.UserIniFile.str(), "Fonts", "FontSizeRpt_LettersACFormat"), "12");
  EXPECT_EQ(base::readIni(GLO.UserIniFile.str(), "Fonts", "FontColorRpt_LettersACFormat"), "255");
  // The 700 and the two flags that are set, italic and underline, are kept as one number: 700 +
  // 4096 + 8192 = 12988. The last run shows that it is taken apart again into 700,1,1,0.
  EXPECT_EQ(base::readIni(GLO.UserIniFile.str(), "Fonts", "FontStyleRpt_LettersACFormat"), "12988");
  ASSERT_FALSE(fonts.empty());
  for (const report::Font& f : fonts) {
    EXPECT_EQ(f.face, "Courier New");  // slip, cut line and body included
    EXPECT_EQ(f.size, 12);
    EXPECT_EQ(f.color, 255u);
    EXPECT_TRUE(f.italic && f.underline);
  }
  // The next run of any of the four presets the kept font.
  EXPECT_EQ(letterRun(""), "Courier New,12,255,700,1,1,0");
  setPrintJobOutput(nullptr);
}

// ---- the letter to one member --------------------------------------------------------------

class SingleLetterTest : public LetterRunsTest {
 protected:
  // The member browse calls the letter on its thread with the member in
  // its buffer.
  void startFor(int memberNumber) {
    GLO.RunFlag = 1;
    // The lambda becomes the body of a new thread and holds the member number by value, so it does
    // not depend on startFor still being active.
    driver_.start(
        [memberNumber](fiber::Thread& t) {
          auto& MBR = use<Members2>(t);
          FileUses uses(MBR);
          // The key field has to be filled before the get, which looks the record up by it and
          // loads the rest of the buffer.
          MBR.MemberNumber = memberNumber;
          db::get(MBR, Members2::MEMBERNUMBERKEY);
          fiber::call("Rpt_LettersACFormatSINGLE", t);
        },
        "BrowseMembers");
  }
};

TEST_F(SingleLetterTest, OneAccountLetterForTheBrowsedMemberNamedAfterThem) {
  seedClub(false);
  seedMembers();
  addTemplate("Renewal", kBody);
  defaults().SALUTATIONONOFF = 1;
  startFor(150);  // Ann Adams, no title
  pickTemplate();
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Select Name Format...");
  EXPECT_EQ(b->icon, ui::Icon::Question);
  // Pins the wording by its length alone, so any edit to the text that changes its length has to
  // change this number.
  EXPECT_EQ(b->text.size(), 206u);
  answer("&2");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Adams_150");
  test::expectGolden("Rpt_LettersACFormatSINGLE", printed[0].text);
  // The missing title leaves its space behind, hence two spaces before Ann. The runs over a
  // selection report such members in a note, but this letter does not.
  EXPECT_NE(printed[0].text.find("Dear  Ann"), std::string::npos);
  EXPECT_FALSE(box());  // no note, no offers
  EXPECT_TRUE(driver_.windows().empty());
}

TEST_F(SingleLetterTest, WithoutClubDetailsTheLetterPrintsWithABlankReturnAddress) {
  seedMembers();
  addTemplate("Renewal", kBody);
  // makeDate takes month, day, year, so this is 1 April 2027. The letter prints it day first, as
  // 01/04/2027.
  GLO.LETTERSINVDATE = base::makeDate(4, 1, 2027);
  startFor(7);
  // Missing club details are just a warning here and the letter goes on, while the account runs
  // over a selection end at that point.
  expectBox("Warning...",
            "Your club details do not exist!||Select 'Maintenance' > 'Club Details' to insert your clubs address etc.",
            "OK");
  pickTemplate();
  expectBoxCaption("Select Name Format...", "&1");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Jones_7");
  EXPECT_NE(printed[0].text.find("01/04/2027"), std::string::npos) << printed[0].text;
  EXPECT_NE(printed[0].text.find("Dear Mr Jim Jones"), std::string::npos);
  EXPECT_EQ(printed[0].text.find("PO Box"), std::string::npos);
  GLO.LETTERSINVDATE = 0;
}

TEST_F(SingleLetterTest, ThePrinterIsChosenFirstAndTheBoxIsUntickedAfterwards) {
  seedClub();
  seedMembers();
  addTemplate("Renewal", kBody);
  for (bool cancel : {true, false}) {
    startFor(7);
    pickTemplate();
    GLO.PRINTDEVICEYN = 1;  // ticked in the template browse
    expectBoxCaption("Select Name Format...", "&4");
    ASSERT_NE(driver_.question(), nullptr);
    EXPECT_EQ(driver_.question()->caption, "Choose Print Device");
    driver_.dialog(cancel ? "" : "Office", !cancel);
    EXPECT_EQ(GLO.PRINTDEVICEYN, 0);
    EXPECT_FALSE(box());
  }
  // The capture is not emptied between the passes, so a single job means that the cancelled pass
  // printed nothing.
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].printer, "Office");
}

TEST_F(SingleLetterTest, AMemberDeletedMeanwhileGivesNothingAndNoMessage) {
  seedClub();
  seedMembers();
  addTemplate("Renewal", kBody);
  startFor(7);
  pickTemplate();
  // The member was in the thread's buffer when the letter started. That nothing prints shows the
  // record is read again after the name format is chosen.
  sql("members2.tps", "DELETE FROM records WHERE MemberNumber = 7;");
  expectBoxCaption("Select Name Format...", "&4");
  EXPECT_FALSE(box());
  EXPECT_TRUE(printed.empty());
  EXPECT_TRUE(driver_.windows().empty());
}

}  // namespace
}  // namespace qv::letterstest
