// The phone directory and the e-mail listing (printed pages against golden
// files, nothing to print, the progress estimate) and the four passes over
// every member (their rules, messages and audit records, a member edited
// elsewhere meanwhile, a failed write).
#include "members/memberslists.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/metrics.h"
#include "support/desktop.h"
#include "support/golden.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv {
namespace {

using Member = test::MemberSeed;

// Runs the two listings and the four passes over seeded member, phone and log files, answering
// their boxes and windows through the desktop driver. Each test seeds first, then hands the
// procedure to start(), which runs it on a fiber; the test goes on with the box or window left
// waiting. Where a test holds the timers, the work moves only when it asks for a tick. Results are
// read back from the files through separate handles, or from the captured print jobs. The
// defaults, the globals and the report metrics are shared state, so SetUp and TearDown both reset
// them.
struct Phone {
  int memberId = 0;
  std::string kind, number, extension;
};

Member member(int id, std::string last, std::string first, std::string email = {});

class MembersListsTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    db::clear(defaults());
    GLO.ClubName = "Ashby Bowling Club";
    GLO.UserID = "MARY";
    GLO.LogOnTime = base::makeTime(8, 0);
    createLog();
    // Fixed text measures keep the golden pages from depending on a machine's fonts. Only a
    // pointer is handed over, so TearDown withdraws it before metrics_ is destroyed.
    setReportMetrics(&metrics_);
  }
  void TearDown() override {
    setReportMetrics(nullptr);
    db::clear(defaults());
    resetGlobals();
    DataFolderTest::TearDown();
  }

  // The frame makes the audit log at start; the passes only add to it.
  void createLog() {
    db::File<LOG> f;
    ASSERT_EQ(db::create(f), 0);
  }

  // An empty phone list is still passed on to seedPhones. The cases that give no phones later
  // remove mphones.tps and expect that to succeed, so the file has to exist.
  void seed(const std::vector<Member>& members, const std::vector<Phone>& phones = {}) {
    test::seedMembers(members);
    std::vector<test::PhoneSeed> seeds;
    for (const Phone& p : phones)
      seeds.push_back({.memberId = p.memberId, .description = p.kind, .number = p.number, .extension = p.extension});
    test::seedPhones(seeds);
  }

  // `count` members numbered 1.., every one with an e-mail address.
  void seedMany(int count) {
    std::vector<Member> ms;
    // Adding 1000 keeps the digits at four, so names sort in ID order: Member1002 comes before
    // Member1010, where Member10 would come before Member2.
    for (int i = 1; i <= count; ++i)
      ms.push_back(member(i, "Member" + std::to_string(1000 + i), "A", "a@example.nz"));
    seed(ms);
  }

  // Reads through its own file handle, so it shows what is stored and not what a running pass has
  // in its buffer. The result is keyed by member ID; indexing an ID that is not there yields a
  // default record, not a failure.
  std::map<int, Members2> members() {
    std::map<int, Members2> out;
    db::File<Members2> MBR;
    EXPECT_EQ(db::open(MBR), 0);
    db::set(MBR, Members2::PRIMARYKEY);
    while (db::next(MBR) == 0) out[MBR.MemberID] = MBR.buffer();
    db::close(MBR);
    return out;
  }

  std::vector<std::string> auditActions() {
    std::vector<std::string> out;
    db::File<LOG> f;
    // A log that cannot be opened gives the same empty list as a log without entries.
    if (db::open(f) != 0) return out;
    db::set(f);
    while (db::next(f) == 0) out.emplace_back(base::clip(f.WARNINGSTRG.str()));
    db::close(f);
    return out;
  }

  void start(fiber::Procedure procedure) {
    run([procedure] { procedure(fiber::currentThread()); });
  }

  // Answers the two questions every pass asks first.
  void goAhead(std::string_view caption) {
    // The boxes come one after the other: the second is expected only once the first has been
    // answered with Yes.
    expectBox(caption,
              "Its recommended to have a 'Current' data backup before|making major changes to the data structure "
              "such as this.||            Do you have a 'Current' data backup?",
              "Yes");
    expectBox("About to process...", "Once started please do not interrupt until complete.", "OK");
  }

  report::FixedMetrics metrics_;
  test::PrintedReports printed;  // while the test lives
};

// ---- the listings -----------------------------------------------------------

Member member(int id, std::string last, std::string first, std::string email) {
  // HL2 and HL3 start at 1 so that the passes can be seen to leave them alone.
  Member m{.type = "", .hl2 = 1, .hl3 = 1};
  m.id = id;
  // The number differs from the ID, 11 for member 1, so code that mixes the two up does not pass
  // by luck.
  m.number = 10 + id;
  m.last = std::move(last);
  m.first = std::move(first);
  m.email = std::move(email);
  return m;
}

// Takes the member by value and returns the filled copy, so a call can wrap member() inside an
// initializer.
Member address(Member m, std::string line1, std::string line2, std::string city, std::string state,
               std::string zip) {
  m.address = std::move(line1);
  m.address2 = std::move(line2);
  m.city = std::move(city);
  m.state = std::move(state);
  m.zip = std::move(zip);
  return m;
}

// Adams has three phones, one of them blank; Brown a second address line and
// an e-mail address of blanks; two Sam Clarks; Dean no phone; Evans a blank
// phone only.
std::vector<Member> directory() {
  Member adams = address(member(1, "Adams", "John", "john@example.nz"), "1 High St", "", "Ashby", "", "1234");
  adams.middle = "J";
  adams.salutation = "Mr";
  Member brown = address(member(2, "Brown", "Mary", "   "), "2 Low Rd", "Flat 2", "Bayview", "NSW", "2000");
  brown.salutation = "Mrs";
  return {adams,
          brown,
          address(member(3, "Clark", "Sam", "sam@example.nz"), "3 Mill Lane", "", "Ashby", "", ""),
          address(member(4, "Clark", "Sam"), "9 Quay", "", "Port", "", ""),
          member(5, "Dean", "Ann", "ann@example.nz"),
          member(6, "Evans", "Tom")};
}
const std::vector<Member> kDirectory = directory();
// The first field is the member ID, not the member number. Adams's Work entry has an extension but
// no number, which is a different case from Evans's number made of blanks.
const std::vector<Phone> kPhones = {
    {1, "Home", "555 1234", ""},  {1, "Work", "", "12"},     {1, "Mobile", "021 555", "22"},
    {2, "Home", "555 2000", ""},  {3, "Home", "555 3000", ""}, {4, "Mobile", "027 444", ""},
    {6, "Home", "   ", ""},
};

TEST_F(MembersListsTest, PhoneDirectoryListsEachMemberWithANumberOnceWithItsNumbers) {
  seed(kDirectory, kPhones);
  // Only the default is changed here; TearDown puts it back by clearing the defaults record.
  defaults().USERNOTWANTPREVIEW = 1;
  start(Rpt_PhoneBook);
  ASSERT_NE(driver_.question(), nullptr);
  EXPECT_EQ(driver_.question()->caption, "Choose Printer") << "no preview when the defaults turn it off";
  EXPECT_EQ(driver_.find("PreviewReport"), nullptr);
  ASSERT_TRUE(driver_.dialog("Office"));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].printer, "Office");
  EXPECT_EQ(printed[0].name, "Phone Directory") << "a report without a title goes by its heading";
  test::expectGolden("Rpt_PhoneBook", printed[0].text);
}

TEST_F(MembersListsTest, PhoneDirectoryNumberLine) {
  MPhones p;
  p.PhoneNumber = "555 1234";
  // The eight characters of the number are followed by five blanks whether or not there is an
  // extension, so the extension begins in column 14. The trailing blanks are part of the expected
  // text.
  EXPECT_EQ(phoneBookNumber(p), "555 1234     ");
  p.PHONEEXTENSION = "22";
  EXPECT_EQ(phoneBookNumber(p), "555 1234     22");
}

TEST_F(MembersListsTest, EmailListingLeavesOutBlankAddressesAndPreviewsFirst) {
  // Adams, the first Sam Clark and Dean have an address. Brown's is three blanks, so a test for an
  // empty string alone would let her in.
  seed(kDirectory, kPhones);
  start(Rpt_EmailListing);
  ASSERT_NE(driver_.find("PreviewReport"), nullptr);
  EXPECT_TRUE(printed.empty()) << "printed only when chosen in the preview";
  ASSERT_TRUE(driver_.press("?Print"));
  ASSERT_NE(driver_.question(), nullptr);
  EXPECT_EQ(driver_.question()->caption, "Choose Printer");
  ASSERT_TRUE(driver_.dialog("Office"));
  ASSERT_EQ(printed.size(), 1u);
  test::expectGolden("Rpt_EmailListing", printed[0].text);
}

TEST_F(MembersListsTest, NothingToPrintWithoutPreview) {
  struct Case {
    fiber::Procedure procedure;
    std::vector<Member> members;
    std::vector<Phone> phones;
    std::string text;
  };
  // Each listing is tried twice: once over empty files, and once over records of which none
  // qualifies. Both must end in the same message.
  const Case cases[] = {
      {Rpt_PhoneBook, {}, {}, "There are no records to print.||No members with phone numbers."},
      {Rpt_PhoneBook,
       {kDirectory[4]},
       {{5, "Home", " ", ""}},
       "There are no records to print.||No members with phone numbers."},
      {Rpt_EmailListing, {}, {}, "There are no members with an e-mail address."},
      {Rpt_EmailListing, {kDirectory[1], kDirectory[5]}, {}, "There are no members with an e-mail address."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.members.size()) + " members");
    seed(c.members, c.phones);
    start(c.procedure);
    // The box is looked at for its icon before expectBox answers it, since afterwards it is gone.
    auto b = box();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->icon, ui::Icon::Exclamation);
    expectBox("Nothing to print...", c.text, "OK");
    EXPECT_EQ(driver_.find("PreviewReport"), nullptr);
    EXPECT_EQ(driver_.question(), nullptr);
    EXPECT_TRUE(printed.empty());
    // Idle connections are let go before the files are removed, and the removal gives the next
    // case files of its own instead of rows added to the old ones.
    db::releaseIdleConnections();
    ASSERT_EQ(db::remove("members2.tps"), 0);
    ASSERT_EQ(db::remove("mphones.tps"), 0);
  }
}

TEST_F(MembersListsTest, FiveHundredRowsStandForTheWholeListing) {
  // Six hundred rows take the listing past the 500 its percentage is measured against. The opening
  // reads one row and each tick 25 more, so 19 ticks make 1 + 19 * 25 = 476.
  seedMany(600);
  // Timers are held before the start; otherwise the listing could run to its end before the window
  // is looked at.
  driver_.holdTimers("Rpt_EmailListing");
  start(Rpt_EmailListing);
  ui::Window& w = driver_.window("Rpt_EmailListing");
  EXPECT_EQ(w.title(), "Creating an e-mail listing...");
  auto pct = [&] { return w["?PROGRESS:PCTTEXT"].screen(); };
  EXPECT_EQ(pct(), "0% Completed");
  driver_.timer(19);  // 476 rows read
  // 476 of 500 is 95.2, shown as 95.
  EXPECT_EQ(pct(), " 95% Completed");
  driver_.timer(1);  // 501
  EXPECT_EQ(pct(), "100% Completed");
  EXPECT_EQ(w["?PROGRESS:THERMOMETER"].progress(), 100);
  // Three more ticks bring the count to 576, still short of the 600 rows there are.
  driver_.timer(3);
  EXPECT_EQ(pct(), "100% Completed") << "stays at 100 past the estimate";
  // The 24th tick has room for 25 rows and only 24 are left, so it meets the end of the file,
  // closes the progress window and opens the preview.
  driver_.timer(1);
  EXPECT_EQ(driver_.find("Rpt_EmailListing"), nullptr);
  EXPECT_NE(driver_.find("PreviewReport"), nullptr);
}

TEST_F(MembersListsTest, CancelPrintsNothing) {
  seedMany(100);
  driver_.holdTimers("Rpt_EmailListing");
  start(Rpt_EmailListing);
  // One tick has already collected rows when Cancel is pressed, so this shows that a part listing
  // is dropped: no preview, and no message either.
  driver_.timer(1);
  ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
  EXPECT_EQ(driver_.find("Rpt_EmailListing"), nullptr);
  EXPECT_EQ(driver_.find("PreviewReport"), nullptr);
  EXPECT_FALSE(box());
}

// ---- the passes -------------------------------------------------------------

// Ten members: three tagged, one whose tag holds 2; two highlighted.
std::vector<Member> tenMembers() {
  std::vector<Member> ms;
  for (int i = 1; i <= 10; ++i) {
    ms.push_back(member(i, "Member" + std::to_string(i), "A"));
    ms.back().tag = i <= 3 ? 1 : 0;
    ms.back().hl = i == 2 || i == 9 ? 1 : 0;
  }
  // Index 9 is member 10. A tag of 2 counts as neither tagged nor untagged, so the passes leave it
  // as it is, and tagging all changes six members (4 to 9) and not seven.
  ms[9].tag = 2;
  return ms;
}

TEST_F(MembersListsTest, EachPassChangesItsFlagReportsTheCountsAndLogs) {
  struct Case {
    fiber::Procedure procedure;
    const char* question;
    const char* line;
    const char* doneCaption;
    const char* doneText;
    const char* action;
    std::vector<int> tags;  // of members 1 to 10 afterwards
    std::vector<int> hls;
  };
  // These two repeat what tenMembers() sets and serve as the expected result for the flag a pass
  // must not touch. A change to tenMembers() has to be made here and in the counts below too.
  const std::vector<int> tagsBefore{1, 1, 1, 0, 0, 0, 0, 0, 0, 2};
  const std::vector<int> hlsBefore{0, 1, 0, 0, 0, 0, 0, 0, 1, 0};
  // The counts in the messages follow from the seed: members 1 to 3 lose their tag, 4 to 9 gain
  // one, and 2 and 9 lose their highlight. The swap does the first two at once, giving 3 and 6.
  const Case cases[] = {
      {ProcessUnTagAllMembers, "UN-Tag all members...", "Un-tagging all members...", "Process complete...",
       "3 (All) Tagged members have been UN-tagged.", "All Members UN-tagged", {0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
       hlsBefore},
      {ProcessTagAllMembers, "Tag all members...", "Tagging all members...", "Process complete...",
       "6 (All) UN-tagged members have been tagged.", "All Members tagged", {1, 1, 1, 1, 1, 1, 1, 1, 1, 2},
       hlsBefore},
      {ProcessSwapTagging, "Reverse tagging...", "Tagged to Un-Tagged and vice versa", "Tagging reversed...",
       "3 Members have been Un-tagged.||6 Members have been tagged", "Swapped Tagging",
       {0, 0, 0, 1, 1, 1, 1, 1, 1, 2}, hlsBefore},
      {ProcessRemoveHighlighting, "Remove all Highlighting...", "Un-Highlighting all members...",
       "Process complete...", "All highlighting has been removed.||2 Highlighted members have been UN-Highlighted.",
       "Highlighting Removed", tagsBefore, std::vector<int>(10, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    seed(tenMembers());
    start(c.procedure);
    auto q = box();
    ASSERT_TRUE(q);
    EXPECT_EQ(q->icon, ui::Icon::Question);
    EXPECT_EQ(q->buttons, (std::vector<std::string>{"&Yes", "&No"}));
    // Buttons are counted from 1, so 2 is &No and a stray Enter does not start a pass.
    EXPECT_EQ(q->defaultButton, 2) << "No is the default";
    goAhead(c.question);
    auto done = box();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->icon, ui::Icon::Information);
    // Has to be checked while the closing message is still up: the audit record is written only
    // after its OK.
    EXPECT_TRUE(auditActions().empty()) << "logged after the message";
    expectBox(c.doneCaption, c.doneText, "OK");
    auto now = members();
    // Checked before the loop, because indexing the map would quietly create any member that is
    // missing.
    ASSERT_EQ(now.size(), 10u);
    for (int i = 1; i <= 10; ++i) {
      // Members count from 1, the expected vectors from 0.
      EXPECT_EQ(now[i].TagMember, c.tags[i - 1]) << i;
      EXPECT_EQ(now[i].HL, c.hls[i - 1]) << i;
      EXPECT_EQ(now[i].HL2, 1) << i;
      EXPECT_EQ(now[i].HL3, 1) << i;
    }
    // Compared as a whole list, so a second audit record would fail as well as a missing one.
    EXPECT_EQ(auditActions(), std::vector<std::string>{c.action});
    EXPECT_TRUE(logged.empty());
    db::releaseIdleConnections();
    // Members and log are both removed so the next case starts from the same ten members and an
    // empty log. The log is then made again by hand, as the passes do not create it.
    ASSERT_EQ(db::remove("members2.tps"), 0);
    ASSERT_EQ(db::remove("log.tps"), 0) << db::lastError().text;
    createLog();
  }
}

TEST_F(MembersListsTest, TheProgressWindowCannotBeInterrupted) {
  seedMany(60);
  driver_.holdTimers("ProcessUnTagAllMembers");
  start(ProcessUnTagAllMembers);
  goAhead("UN-Tag all members...");
  ui::Window& w = driver_.window("ProcessUnTagAllMembers");
  EXPECT_EQ(w.title(), "Please wait...");
  EXPECT_EQ(w["?PROGRESS:USERSTRING"].screen(), "Un-tagging all members...");
  EXPECT_TRUE(w["?PROGRESS:CANCEL"].hidden());
  // One member of 60 has been read at the opening: 1.67 percent, cut to 1. Measured against the
  // listing's 500 it would be 0.
  EXPECT_EQ(w["?PROGRESS:PCTTEXT"].screen(), "  1% Completed");
  // Closing the window has no effect: it is still there afterwards and the pass runs on.
  driver_.close();
  EXPECT_NE(driver_.find("ProcessUnTagAllMembers"), nullptr);
  // Ticks bring the reading to 26, 51 and then past 60, so the third one ends the pass. Nobody was
  // tagged by seedMany, hence the count of 0.
  driver_.timer(3);
  expectBox("Process complete...", "0 (All) Tagged members have been UN-tagged.", "OK");
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Members UN-tagged"});
}

TEST_F(MembersListsTest, NoToTheBackupQuestionChangesAndLogsNothing) {
  seed(tenMembers());
  start(ProcessTagAllMembers);
  expectBox("Tag all members...",
            "Its recommended to have a 'Current' data backup before|making major changes to the data structure "
            "such as this.||            Do you have a 'Current' data backup?",
            "No");
  // The second question is not asked after a No.
  EXPECT_FALSE(box());
  EXPECT_EQ(driver_.find("ProcessTagAllMembers"), nullptr);
  // Member 5 was untagged in the seed, so a 0 here means the pass did not reach the file.
  EXPECT_EQ(members()[5].TagMember, 0);
  EXPECT_TRUE(auditActions().empty());
}

TEST_F(MembersListsTest, AnEmptyMemberFileReportsNoneAndLogs) {
  // The file exists but holds no records. Both questions are still asked, and the run is still
  // logged.
  seed({});
  start(ProcessRemoveHighlighting);
  goAhead("Remove all Highlighting...");
  expectBox("Process complete...",
            "All highlighting has been removed.||0 Highlighted members have been UN-Highlighted.", "OK");
  EXPECT_EQ(auditActions(), std::vector<std::string>{"Highlighting Removed"});
}

TEST_F(MembersListsTest, AMemberEditedElsewhereKeepsTheEditAndIsNotCounted) {
  seedMany(30);
  driver_.holdTimers("ProcessTagAllMembers");
  start(ProcessTagAllMembers);
  goAhead("Tag all members...");
  driver_.timer(1);
  // The first tick writes members 1 to 25 and leaves the 26th read but not yet written.
  EXPECT_EQ(members()[25].TagMember, 1) << "the first tick's writes are in";
  // Member 26 is in hand; another station renames it before the pass writes.
  sql("members2.tps", "UPDATE \"" + db::layoutOf<Members2>().table +
                          "\" SET LastName = 'Edited', rowver = rowver + 1 WHERE MemberID = 26");
  // The other station's update raised rowver, so the pass's write of member 26 no longer matches
  // what it read and is refused. The pass then carries on with 27 to 30.
  driver_.timer(1);
  expectBox("Update Operation Error", "This record was changed by another station.", "OK");
  // Thirty members less the refused one. A record changed elsewhere does not turn the caption into
  // the one for an incomplete process, unlike the failed write in the next test.
  expectBox("Process complete...", "29 (All) UN-tagged members have been tagged.", "OK");
  auto now = members();
  EXPECT_EQ(base::clip(now[26].LastName.str()), "Edited");
  EXPECT_EQ(now[26].TagMember, 0);
  EXPECT_EQ(now[27].TagMember, 1);
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Members tagged"});
}

TEST_F(MembersListsTest, AFailedWriteIsNotCounted) {
  seedMany(30);
  driver_.holdTimers("ProcessTagAllMembers");
  start(ProcessTagAllMembers);
  goAhead("Tag all members...");
  // The tick's first write fails: the tick's writes go back together.
  db::failNext(db::FaultOp::Put, db::FileSystemError);
  // The fault was set only after both questions were answered, so the first write it can meet is
  // one of this tick's.
  driver_.timer(1);
  auto stop = box();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->icon, ui::Icon::Stop);
  // Ignore lets the pass go on with the members after the failure.
  ASSERT_TRUE(answer("Ignore"));
  driver_.timer(2);
  auto done = box();
  ASSERT_TRUE(done);
  auto now = members();
  int tagged = 0;
  // All thirty start at 0 and the pass writes 1, so the sum of the flags is the number of members
  // tagged in the file.
  for (auto& [id, m] : now) tagged += m.TagMember;
  // Counted from what was committed, and never called complete.
  EXPECT_EQ(done->caption, "Process NOT complete!");
  // The expected count comes from the file and not from a fixed figure, so the message has to
  // agree with what was really stored after the rollback.
  EXPECT_EQ(done->text, "The process did NOT complete.||" + std::to_string(tagged) +
                            " Members were changed.|1  records could not be changed.||Run it again once the cause has "
                            "been seen to.");
  // Guards against a fault that never struck: with all thirty tagged the comparison above could
  // not show a loss.
  EXPECT_LT(tagged, 30);
  answer("OK");
}

}  // namespace
}  // namespace qv
