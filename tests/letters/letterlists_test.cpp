// The mailing list after a letter run and the blank application forms.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "common/callargument.h"
#include "common/reportrun.h"
#include "common/runselection.h"
#include "data/members.h"
#include "data/reference.h"
#include "letters/letterlists.h"
#include "letters_fixture.h"
#include "runtime/report/metrics.h"
#include "support/golden.h"
#include "support/printed.h"

namespace qv::letterstest {
namespace {

class LetterListsTest : public LetterReportsTest {
 protected:
  // The base fixture is set up first and taken down last, so the procedures are registered only
  // while it stands.
  void SetUp() override {
    LetterReportsTest::SetUp();
    registerLetterLists();
  }
  void TearDown() override {
    for (const char* p : {"Rpt_MailingList", "Rpt_ApplicationForm", "Win_SelectNSort", "Win_SelectPagesToPrint"})
      fiber::unregisterProcedure(p);
    LetterReportsTest::TearDown();
  }
  // Name order and number order differ on purpose: by name Adams, Bloggs, Cook, Dunn, Jones; by
  // number Jones 7, Dunn 99, Cook 120, Adams 150, Bloggs 250. Adams is the only inactive member,
  // and category 3 holds Adams, Bloggs and Dunn. Changing a member here changes the expected lists
  // below.
  void seedClub() {
    test::seedMembers({{.id = 1, .number = 7, .last = "Jones", .first = "Jim", .salutation = "Mr",
                        .email = "jim@example.org", .type = "Senior", .joined = base::makeDate(3, 14, 1998)},
                       {.id = 2, .number = 150, .last = "Adams", .salutation = "Mrs", .email = "   ",
                        .type = "Junior", .active = 0, .cats = {3}},
                       {.id = 3, .number = 250, .last = "Bloggs", .first = "Joe", .cats = {3}},
                       {.id = 4, .number = 120, .last = "Cook", .first = "Cath"},
                       {.id = 5, .number = 99, .last = "Dunn", .first = "Dan", .cats = {3}}});
    // Jones is excluded from letters and labels, Bloggs from labels only, so the two flags can be
    // told apart.
    sql("members2.tps",
        "UPDATE records SET EXCLUFROMLETTERS = 1 WHERE MemberID = 1;"
        "UPDATE records SET EXCLUFROMMAILINGLABELS = 1 WHERE MemberID IN (1, 3);");
  }
  // A letter run's thread: it holds its selection and its template, and
  // calls the list with 0 as the runs do.
  void afterLetters(const std::string& key, std::function<void()> meanwhile = {}) {
    // The key must be set before the thread starts, because the hold below takes the selection as
    // it finds it.
    defaults().REPORTKEY = key;
    // meanwhile is captured by value: the run may still be waiting for the preview or printer when
    // this function returns, and callers answer it afterwards with print().
    driver_.start(
        [meanwhile](fiber::Thread& t) {
          auto& LTR = use<Letters>(t);
          FileUses uses(LTR);
          LTR.LetterType = "Subscription reminder";
          // The order matters: whatever meanwhile changes comes after the hold and must not reach
          // the list. Moved above the hold, it would become part of the run's own selection.
          RunSelectionHold hold(t);
          // Calling an empty std::function throws, hence the test for the default argument.
          if (meanwhile) meanwhile();
          CallWithArgument("Rpt_MailingList", t, 0);
        },
        "Rpt_LettersNormal");
  }
  // The printed lines' member names, in order.
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    if (printed.empty()) return names;
    std::istringstream in(printed[0].text);
    std::string line;
    // Only detail lines count, so a name elsewhere on the page is ignored. The comma belongs to
    // the match because the list prints the last name as "Adams,".
    while (std::getline(in, line))
      for (const char* n : {"Adams,", "Bloggs,", "Cook,", "Dunn,", "Jones,"})
        if (line.find(" detail ") != std::string::npos && line.find(n) != std::string::npos) names.push_back(n);
    return names;
  }
};

TEST_F(LetterListsTest, TheListNamesTheTemplateAndMarksExcludedMembers) {
  seedClub();
  // These two messages are only text for the heading: inactive Adams is still listed below.
  GLO.REPORTSORTMSG1 = "Active Members Only";
  GLO.REPORTSORTMSG2 = "Member Name.";
  afterLetters("MBR:NameKey");
  print();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Mailing list");
  test::expectGolden("Rpt_MailingList", printed[0].text);
  EXPECT_EQ(listed(), (std::vector<std::string>{"Adams,", "Bloggs,", "Cook,", "Dunn,", "Jones,"}));
}

TEST_F(LetterListsTest, NamesAndComments) {
  Members2 m{};
  m.LastName = "Adams";
  m.SALUTATION = "Mrs";
  EXPECT_EQ(mailingListName(m), "Adams,  Mrs");  // no first name: ", ", a blank and the title
  m.FirstName = "Ann";
  EXPECT_EQ(mailingListName(m), "Adams, Ann Mrs");
  EXPECT_EQ(mailingListComment(m, false), "");
  // The override by itself marks nobody; the member must also be excluded from letters.
  EXPECT_EQ(mailingListComment(m, true), "");
  m.EXCLUFROMLETTERS = 1;
  // Both marks are 24 characters long, the first one padded with blanks before its ">".
  EXPECT_EQ(mailingListComment(m, false), "*** Excluded ***       >");
  EXPECT_EQ(mailingListComment(m, true), "*** Included-Override on");
}

TEST_F(LetterListsTest, TheOverrideOfTheLetterRunShowsOnTheList) {
  seedClub();
  // Jones, the one member excluded from letters, now gets the other mark.
  GLO.FORCEIGNOREEXCLUFROMLETTERS = 1;
  afterLetters("MBR:MemberKey");
  print();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(printed[0].text.find("*** Included-Override on"), std::string::npos);
  EXPECT_EQ(printed[0].text.find("*** Excluded"), std::string::npos);
  GLO.FORCEIGNOREEXCLUFROMLETTERS = 0;
}

// The ranges of the run's own selection, not what another thread's
// Select & Sort left in the shared values since.
TEST_F(LetterListsTest, RangesFollowTheLetterRunsSelection) {
  // from and to serve both kinds of range: positions in the sorted list with pageRange, member
  // numbers with numberRange.
  struct Case {
    const char* key;
    int pageRange, numberRange, from, to;
    std::vector<std::string> names;
  };
  // In the second row Adams (150) and Cook (120) lie within 100 to 200, while Bloggs (250), Dunn
  // (99) and Jones (7) do not. The last row lists inactive Adams although its filter asks for
  // active members.
  const Case cases[] = {
      {"MBR:NameKey", 1, 0, 3, 5, {"Cook,", "Dunn,", "Jones,"}},       // the third to fifth delivered
      {"MBR:NameKey", 0, 1, 100, 200, {"Adams,", "Cook,"}},            // numbers 100 to 200, name order
      {"MBR:MemberKey", 1, 0, 1, 2, {"Jones,", "Dunn,"}},              // number order: 7, 99
      {"MBR:CatKey3", 0, 0, 0, 0, {"Adams,", "Bloggs,", "Dunn,"}},     // category 3 whatever the filter
  };
  seedClub();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.from));
    printed.clear();
    defaults().REPORTFILTER = "MBR:Active=1";
    GLO.PRINTPAGERANGEYN = static_cast<std::uint8_t>(c.pageRange);
    GLO.PRINTMEMNUMRANGEYN = static_cast<std::uint8_t>(c.numberRange);
    GLO.PrintFromPage = c.from;
    GLO.PrintToPage = c.to;
    // Only the category case keeps the Active=1 filter, to show that it has no effect there; the
    // others run unfiltered so that the range alone decides.
    if (c.key != std::string("MBR:CatKey3")) defaults().REPORTFILTER = "";
    // Were the list to read the shared values, the range rows would come out as Jones alone,
    // number 7.
    afterLetters(c.key, [] {
      GLO.PRINTPAGERANGEYN = 0;
      GLO.PRINTMEMNUMRANGEYN = 0;
      defaults().REPORTFILTER = "MBR:MemberNumber=7";
    });
    print();
    EXPECT_EQ(listed(), c.names);
  }
  GLO.PRINTPAGERANGEYN = GLO.PRINTMEMNUMRANGEYN = 0;
}

TEST_F(LetterListsTest, NothingSelectedSaysSoAndCancelledSelectAndSortEndsQuietly) {
  seedClub();
  defaults().REPORTFILTER = "MBR:MemberNumber=1234";
  afterLetters("MBR:NameKey");
  EXPECT_EQ(take(), "Nothing to print...: There are no records to print.");
  EXPECT_TRUE(printed.empty());

  // Asked for a selection of its own: Select & Sort first; a cancel there
  // ends the list at once.
  int asked = 0;
  // The first call cancels and the second completes. Both set the same key and filter, so only
  // CallResponse can make the difference between the two runs.
  fiber::registerProcedure("Win_SelectNSort", [&](fiber::Thread& t) {
    ++asked;
    t.CallResponse = asked == 1 ? RequestCancelled : RequestCompleted;
    defaults().REPORTKEY = "MBR:NameKey";
    defaults().REPORTFILTER = "MBR:Active=0";
  });
  // The argument 1 makes the list ask for its own selection, where afterLetters passes 0 to use
  // the one held.
  driver_.start([](fiber::Thread& t) { CallWithArgument("Rpt_MailingList", t, 1); }, "ListCaller");
  EXPECT_FALSE(box());
  EXPECT_TRUE(driver_.windows().empty());
  driver_.start([](fiber::Thread& t) { CallWithArgument("Rpt_MailingList", t, 1); }, "ListCaller");
  print();
  EXPECT_EQ(asked, 2);
  // The filter Active=0 from the second call leaves just Adams.
  EXPECT_EQ(listed(), std::vector<std::string>{"Adams,"});
}

// ---- application forms ----------------------------------------------------------------

class ApplicationFormTest : public LetterListsTest {
 protected:
  // The number window as the user fills it in (0 to 0 when cancelled).
  void rangeWindow(int from, int to) {
    // The response is RequestCancelled even with a range filled in, yet the forms are printed: the
    // numbers decide, and 0 to 0 is what stops the run.
    fiber::registerProcedure("Win_SelectPagesToPrint", [from, to](fiber::Thread& t) {
      GLO.PrintFromPage = from;
      GLO.PrintToPage = to;
      t.CallResponse = RequestCancelled;
    });
  }
  // Records 1 to `last` in UTILITY, in place of the delivered ones.
  void utilityRecords(int last) {
    // use needs a current fiber thread, so the work goes through run. The file is emptied first,
    // which lets a test call this repeatedly and makes 0 leave no records.
    run([&] {
      auto& UTIL = use<UTILITY>(fiber::currentThread());
      FileUses uses(UTIL);
      ASSERT_EQ(db::empty(UTIL), 0);
      for (int n = 1; n <= last; ++n) {
        // Clears the buffer so that nothing of the previous record is carried into the next one.
        db::clear(UTIL);
        UTIL.RecordNumber = n;
        ASSERT_EQ(db::add(UTIL), 0);
      }
    });
  }
  // Runs the forms and prints them from the preview, when one opens.
  void forms() {
    driver_.start("Rpt_ApplicationForm");
    // With no form to print no preview opens, and returning here leaves printed empty for the
    // caller to check.
    if (!driver_.find("PreviewReport")) return;
    driver_.window("PreviewReport");
    driver_.press("?PrintButton");
  }
};

TEST_F(ApplicationFormTest, OneFormPerNumberedRecordAlwaysPreviewedWithoutAPrinterDialog) {
  utilityRecords(100);
  rangeWindow(1, 1);
  forms();
  EXPECT_FALSE(driver_.question());  // no printer dialog
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Application Form");
  test::expectGolden("Rpt_ApplicationForm", printed[0].text);
  // The run puts the shared range back to 0, so a later run cannot pick up these numbers.
  EXPECT_EQ(GLO.PrintFromPage, 0);
  EXPECT_EQ(GLO.PrintToPage, 0);
}

TEST_F(ApplicationFormTest, TheRangeCountsTheRecordsThatExist) {
  struct Case {
    int records, from, to;
    std::size_t pages;
  };
  // Of 90 to 150 only 90 to 100 exist, which makes 11 pages; 101 to 150 lies wholly beyond the
  // last record and gives none.
  const Case cases[] = {{100, 1, 5, 5}, {100, 90, 150, 11}, {100, 101, 150, 0}, {0, 1, 5, 0}, {100, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + ": " + std::to_string(c.from) + " to " + std::to_string(c.to));
    utilityRecords(c.records);
    rangeWindow(c.from, c.to);
    printed.clear();
    forms();
    EXPECT_FALSE(box());  // nothing to print says nothing
    if (c.pages == 0) {
      EXPECT_TRUE(printed.empty());
      continue;
    }
    ASSERT_EQ(printed.size(), 1u);
    std::size_t count = 0;
    // Each form carries the phrase once, so its occurrences are the pages. Stepping at by one
    // moves the search past the match just found; without it the loop would never end.
    for (std::size_t at = 0; (at = printed[0].text.find("Please print clearly...", at)) != std::string::npos; ++at)
      ++count;
    EXPECT_EQ(count, c.pages);
  }
}

TEST_F(ApplicationFormTest, AFreshFolderHoldsFiveHundredNumbers) {
  rangeWindow(499, 600);
  // forms() prints only from the preview, so if this setting suppressed it, printed would stay
  // empty and the size check would fail.
  defaults().USERNOTWANTPREVIEW = 1;  // previewed all the same
  forms();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(printed[0].text.find("Please print clearly..."), std::string::npos);
}

}  // namespace
}  // namespace qv::letterstest
