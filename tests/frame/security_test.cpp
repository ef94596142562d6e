// The log-on, the users window, its form and list, and the audit log list:
// who gets in, what the audit log records, and that no password can be read
// back from the screen, the printed list or the users file.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "common/codes.h"
#include "common/printing.h"
#include "frame/security.h"
#include "frame_fixture.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/list.h"
#include "runtime/ui/window.h"
#include "support/printed.h"

namespace qv::frametest {
namespace {

// One row for addUsers, with the password in plain text; an empty one makes a user who has no
// password.
struct User {
  std::string name, password;
  int level = 1;
  std::string fullName{};
};

// Fixture for the log-on, the users window and the audit log list. User records are of type
// Receipts and live in receipts.tps, so that is the file to look at for stored passwords. Tests
// either write users directly with addUsers or go through the form with insertUser, which also
// exercises its checks and the audit count.
class SecurityTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    registerSecurity();
    // Calls the log-on as another procedure would and keeps its response, so a test can look at
    // the outcome after the window has gone.
    fake("LogOnProbe", [this](fiber::Thread& t) {
      fiber::call("Win_LogonAuthorisedUsers", t);
      result = t.CallResponse;
    });
  }
  void TearDown() override {
    // Registered names and the printer output are held outside the fixture object and would
    // otherwise carry over into the next test. The base class is torn down last, the reverse of
    // SetUp.
    for (const char* p : {"Win_LogonAuthorisedUsers", "Win_ExplainNewPassword", "BrowseAuthorisedUsers",
                          "UpdateAuthorisedUsers", "Rpt_AuthorizedUsers", "BrowseLogFile", "Win_WarnShutDownError"})
      fiber::unregisterProcedure(p);
    setPrinterOutput(nullptr);
    FrameTest::TearDown();
  }

  // Writes records straight to the file, past the form and its rules, which is how a test can
  // start with an ADMIN who has no password.
  void addUsers(const std::vector<User>& users) {
    run([&] {
      auto& U = use<Receipts>(fiber::currentThread());
      UseDataFile(U);
      for (const User& u : users) {
        // Clearing the buffer for each user keeps the previous one's hash from staying in a record
        // that has no password.
        db::clear(U);
        U.UserName = u.name;
        U.USERFULLNAME = u.fullName;
        if (!u.password.empty()) U.PASSWORDHASH = *hashPassword(u.password);
        U.G_SECLEVEL = u.level;
        ASSERT_EQ(db::add(U), 0) << u.name;
      }
      ReleaseDataFile(U);
    });
  }
  // Returns the records in name order. A file that can't be opened gives an empty list, the same
  // as a file without records.
  std::vector<Receipts> users() {
    std::vector<Receipts> out;
    run([&] {
      auto& U = use<Receipts>(fiber::currentThread());
      if (db::open(U) != 0) return;
      db::set(U, Receipts::K_UserName);
      while (db::next(U) == 0) out.push_back(U.buffer());
      db::close(U);
    });
    return out;
  }
  // Erases the records one by one and leaves the file itself in place, as opposed to a file that
  // was removed.
  void emptyUsers() {
    run([&] {
      auto& U = use<Receipts>(fiber::currentThread());
      ASSERT_EQ(db::open(U), 0);
      db::set(U);
      while (db::next(U) == 0) ASSERT_EQ(db::erase(U), 0);
      db::close(U);
    });
  }
  // Creates an empty audit log; tests that check for audit records, or for their absence, call it
  // before opening the users window.
  void makeLog() {
    run([] { db::create(use<LOG>(fiber::currentThread())); });
  }
  // One press of Continue with this name and password.
  void attempt(const std::string& name, const std::string& password) {
    driver_.window("Win_LogonAuthorisedUsers");
    driver_.set("?LOC:USERNAME", name);
    // For a user without a password the window moves on to Continue as soon as the name is
    // entered, and then there is no password to type.
    if (driver_.current().focus() != "?Continue") driver_.set("?LOC:PASSWORD", password);
    driver_.press("?Continue");
  }
  // Reads the raw bytes, so a search also covers parts of the file that no record shows.
  std::string fileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void openUsersWindow() {
    // Protection is switched on in the buffer only, which is enough for the window to open. The
    // level must allow managing users, and SUPER is the name the audit records are expected to
    // carry.
    defaults().PASSWORDYN = 1;
    GLO.AccessLevel = 1.0;
    GLO.UserID = "SUPER";
    driver_.start("BrowseAuthorisedUsers");
    ASSERT_TRUE(driver_.find("BrowseAuthorisedUsers"));
  }
  // Adds a user through the form from the users window.
  void insertUser(const std::string& name, const std::string& password, int level) {
    driver_.window("BrowseAuthorisedUsers");
    driver_.press("?Insert");
    driver_.window("UpdateAuthorisedUsers");
    driver_.set("?USE:UserName", name);
    driver_.set("?USE:PASSWORD", password);
    driver_.press("?UserLevel" + std::to_string(level));
    driver_.press("?OK");
    // OK closes the form only if the user was accepted; otherwise the failure shows the text of
    // the box that stopped it.
    ASSERT_FALSE(driver_.find("UpdateAuthorisedUsers")) << (box() ? box()->text : "");
  }

  // Stays at -1 until the log-on has returned to the probe.
  int result = -1;
};

// ---- the log-on -----------------------------------------------------------------

struct LogOnCase {
  // One log-on from start to end. The refusals are matched in order, and an attempt that raises no
  // box uses none of them up.
  const char* what;
  std::vector<std::pair<std::string, std::string>> attempts;  // name, password
  std::vector<std::string> refusals;                          // the "Login error" texts, in order
  int result;
  const char* userId;
  int level;
};

// Unknown names and wrong passwords share one count of three. BOB, MARY, BOB is refused as
// unknown, invalid and unknown, and then the log-on is cancelled with no user set. Two failures
// followed by a correct third press still get in. Passwords match in any letter case and with
// blanks after them, but not with one in front.
TEST_F(SecurityTest, LogOnTable) {
  const LogOnCase cases[] = {
      {"unknown user three times",
       {{"NOBODY", "x"}, {"NOBODY", "x"}, {"NOBODY", "x"}},
       {"You are not a valid user", "You are not a valid user", "You are not a valid user"},
       RequestCancelled, "",
       0},
      {"wrong password, then right", {{"mary", "nope"}, {"mary", "Secret1"}}, {"Invalid Password"}, RequestCompleted,
       "MARY", 2},
      {"name, password, name: the third failure ends it",
       {{"BOB", "x"}, {"MARY", "x"}, {"BOB", "x"}},
       {"You are not a valid user", "Invalid Password", "You are not a valid user"},
       RequestCancelled, "", 0},
      {"right at the third press", {{"X", ""}, {"Y", ""}, {"MARY", "secret1"}},
       {"You are not a valid user", "You are not a valid user"}, RequestCompleted, "MARY", 2},
      {"any letter case and trailing blanks", {{"Mary", "sECRET1  "}}, {}, RequestCompleted, "MARY", 2},
      {"a leading blank counts", {{"MARY", " Secret1"}, {"MARY", "Secret1"}}, {"Invalid Password"}, RequestCompleted,
       "MARY", 2},
      {"the supervisor's blank password: admin goes straight to Continue", {{"admin", ""}}, {}, RequestCompleted,
       "ADMIN", 1},
  };
  addUsers({{"ADMIN", "", 1}, {"MARY", "Secret1", 2}});
  for (const LogOnCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the globals, so what the previous one logged on has to be wiped before the
    // next starts.
    GLO.UserID = "";
    GLO.UserLevel = 0;
    GLO.AccessLevel = 0;
    result = -1;
    driver_.start("LogOnProbe");
    std::size_t refused = 0;
    for (auto& [name, password] : c.attempts) {
      attempt(name, password);
      if (box()) {
        // Stops at an unexpected box before the index could run past the end of the refusals.
        ASSERT_LT(refused, c.refusals.size()) << box()->text;
        expectBox("Login error", c.refusals[refused++], "OK");
      }
    }
    // Also catches the opposite case, a refusal that was expected but never shown.
    EXPECT_EQ(refused, c.refusals.size());
    EXPECT_FALSE(driver_.find("Win_LogonAuthorisedUsers"));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(GLO.UserID.str(), c.userId);
    EXPECT_EQ(GLO.UserLevel, c.level);
    EXPECT_EQ(GLO.AccessLevel, double(c.level));
  }
}

TEST_F(SecurityTest, ClosingTheLogOnWindowCancels) {
  addUsers({{"MARY", "Secret1", 2}});
  driver_.start("LogOnProbe");
  driver_.window("Win_LogonAuthorisedUsers");
  driver_.close();
  EXPECT_FALSE(driver_.find("Win_LogonAuthorisedUsers"));
  EXPECT_EQ(result, RequestCancelled);
}

// With no users at all, a supervisor called ADMIN is created and let in without the log-on window,
// after two messages and a page that has to be ticked as read.
TEST_F(SecurityTest, AnEmptyUsersFileGetsTheSupervisorWithoutAWindow) {
  driver_.start("LogOnProbe");
  EXPECT_FALSE(driver_.find("Win_LogonAuthorisedUsers"));
  expectBox("Important!", "Please read the next messages carefully|as they will NOT appear again.", "OK");
  expectBox("New Password Security",
            "No user exists for program.  A  'ADMIN'  user without a password has been created.  Use it when running "
            "this application to create access for other users.",
            "OK");
  driver_.window("Win_ExplainNewPassword");
  EXPECT_FALSE(driver_.current()["?Continue"].enabled());
  driver_.set("?LOC:HAVEREAD", "1");
  driver_.press("?Continue");
  EXPECT_EQ(result, RequestCompleted);
  // The session's name is not the one on file, which is plain ADMIN. UserLevel also stays 0 here,
  // while an ordinary log-on sets both levels.
  EXPECT_EQ(GLO.UserID.str(), "ADMIN 1");
  EXPECT_EQ(GLO.AccessLevel, 1.0);
  EXPECT_EQ(GLO.UserLevel, 0);
  auto all = users();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].UserName.str(), "ADMIN");
  EXPECT_EQ(all[0].G_SECLEVEL, 1);
  EXPECT_TRUE(all[0].PASSWORDHASH.str().empty());
}

// A password found in the settings is given to the new supervisor, and only its hash is stored.
// The match ignores letter case, so start99 fits Start99.
TEST_F(SecurityTest, TheSupervisorsFirstPasswordComesFromTheSettings) {
  base::writeIni("QVal.ini", "Security", "InitialPassword", "Start99");
  driver_.start("LogOnProbe");
  answer("OK");
  answer("OK");
  driver_.window("Win_ExplainNewPassword");
  driver_.set("?LOC:HAVEREAD", "1");
  driver_.press("?Continue");
  auto all = users();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(verifyPassword(all[0].PASSWORDHASH.str(), "start99"));
  EXPECT_EQ(fileBytes("receipts.tps").find("START99"), std::string::npos);
}

// An empty users file normally brings in a new supervisor without asking. That must not happen
// once an attempt has failed, or emptying the file during a log-on would open the program.
TEST_F(SecurityTest, ALogOnThatFailedStaysFailedWhenTheUsersFileWasEmptiedMeanwhile) {
  addUsers({{"MARY", "Secret1", 2}});
  driver_.start("LogOnProbe");
  attempt("MARY", "wrong");
  expectBox("Login error", "Invalid Password", "OK");
  emptyUsers();
  attempt("MARY", "wrong");
  expectBox("Login error", "You are not a valid user", "OK");
  // The right password no longer helps because the record is gone. This is the third failure, so
  // it ends the log-on.
  attempt("MARY", "Secret1");
  expectBox("Login error", "You are not a valid user", "OK");
  EXPECT_EQ(result, RequestCancelled);
  EXPECT_EQ(GLO.UserID.str(), "");
}

TEST_F(SecurityTest, TheFrameLogsTheUserOnWhenProtectionIsOn) {
  // Changes the stored defaults, so that protection is on when the frame starts.
  editDefaults([](DEFAULTS& c) { c.PASSWORDYN = 1; });
  addUsers({{"MARY", "Secret1", 3}});
  start();
  attempt("MARY", "secret1");
  ASSERT_TRUE(driver_.find("Main"));
  EXPECT_EQ(GLO.UserID.str(), "MARY");
  EXPECT_EQ(GLO.UserLevel, 3);
  // Level 3 is held back in two ways: this item is disabled, while the next one can be pressed and
  // answers with a refusal.
  EXPECT_FALSE(enabled(ids::MassUpdate));
  press(ids::AuthorizePasswords);
  expectBox("Security", "Option not authorized at your security level", "OK");
  EXPECT_FALSE(driver_.find("BrowseAuthorisedUsers"));
  press(ids::Exit);
}

TEST_F(SecurityTest, ThreeFailedLogOnsCloseTheProgram) {
  editDefaults([](DEFAULTS& c) { c.PASSWORDYN = 1; });
  addUsers({{"MARY", "Secret1", 1}});
  start();
  for (int i = 0; i < 3; ++i) {
    attempt("MARY", "wrong");
    expectBox("Login error", "Invalid Password", "OK");
  }
  // The frame's window never opens when the log-on is cancelled.
  EXPECT_FALSE(driver_.find("Main"));
}

// ---- the users window ------------------------------------------------------------

TEST_F(SecurityTest, TheUsersWindowNeedsProtectionOn) {
  defaults().PASSWORDYN = 0;
  driver_.start("BrowseAuthorisedUsers");
  expectBox("Access Denied...", "Password protection must firstly be |enabled under Program Defaults", "OK");
  EXPECT_FALSE(driver_.find("BrowseAuthorisedUsers"));
}

// The audit log gets one record for each visit to the window, made on closing from the difference
// between users added and deleted, and none when they balance.
TEST_F(SecurityTest, UsersAddedAndDeletedAreAudited) {
  makeLog();
  addUsers({{"ADMIN", "", 1}, {"ANN", "Pass1", 1}, {"BOB", "Pass2", 2}});
  openUsersWindow();
  insertUser("carl", "Carl1", 3);
  insertUser("dora", "Dora1", 4);
  driver_.window("BrowseAuthorisedUsers");
  driver_.press("?Close");
  EXPECT_FALSE(driver_.find("BrowseAuthorisedUsers"));
  auto logs = logRecords();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].WARNINGSTRG.str(), "2   Authorised User(s) Added");
  EXPECT_EQ(logs[0].USERID.str(), "SUPER");
  EXPECT_EQ(logs[0].CLOSEOK.str(), "OK");

  // One added and one deleted: no record.
  openUsersWindow();
  insertUser("eve", "Evee1", 2);
  driver_.window("BrowseAuthorisedUsers");
  // The names stand in order ADMIN, ANN, BOB, so row 3 is BOB.
  driver_.row("?Browse:1", 3);  // BOB
  driver_.press("?Delete");
  ASSERT_TRUE(box());
  answer("OK");
  driver_.row("?Browse:1", 1);  // ADMIN: level 1 may not go
  driver_.press("?Delete");
  expectBox("Can not delete level 1 users...",
            " With Password Protection enabled you must| have at least one Level 1 User!|| To delete firstly 'Change' "
            "the Level to 2, 3 or 4",
            "OK");
  driver_.press("?Close");
  EXPECT_EQ(logRecords().size(), 1u);
  // Three at the start, two added, then one added and one deleted: 3 + 2 + 1 - 1 = 5.
  EXPECT_EQ(users().size(), 5u);

  // Two deleted: counted, not wrapped round.
  openUsersWindow();
  // ADMIN, ANN, CARL, DORA and EVE are left. Row 4 is DORA, and when she has gone EVE moves up
  // into it, so the same row serves twice.
  for (int i = 0; i < 2; ++i) {
    driver_.row("?Browse:1", 4);  // CARL, then DORA
    driver_.press("?Delete");
    answer("OK");
  }
  driver_.press("?Close");
  logs = logRecords();
  ASSERT_EQ(logs.size(), 2u);
  // A difference of -2 is written as a count of 2 with the word Deleted.
  EXPECT_EQ(logs[1].WARNINGSTRG.str(), "2   Authorised User(s) Deleted");
}

// The only user can't be deleted. Lowering her to level 2 brings a warning but is saved, and after
// that the window refuses to close for want of a level 1 user.
TEST_F(SecurityTest, TheLastUserMustBeASupervisor) {
  makeLog();
  addUsers({{"ANN", "Pass1", 1}});
  openUsersWindow();
  driver_.press("?Delete");
  expectBox("Can not delete...", "MUST HAVE AT LEAST ONE LEVEL 1 USER!||       Password protection is still on.", "OK");
  driver_.press("?Change");
  driver_.window("UpdateAuthorisedUsers");
  // Left blank, the stored password stays.
  driver_.press("?UserLevel2");
  driver_.press("?OK");
  expectBox("WARNING!",
            "YOU MUST HAVE AT LEAST ONE LEVEL 1 USER!||Only Security Level 1 Users can Add or Edit Passwords!", "OK");
  driver_.window("BrowseAuthorisedUsers");
  driver_.press("?Close");
  expectBox("Add a Level 1 User!",
            "MUST HAVE AT LEAST ONE LEVEL 1 USER!||Only Security Level 1 Users can Add or Edit Passwords!", "OK");
  // One refusal for one press of Close: no second box may follow, and the window stays open.
  EXPECT_FALSE(box()) << box()->caption;
  EXPECT_TRUE(driver_.find("BrowseAuthorisedUsers"));
  auto all = users();
  ASSERT_EQ(all.size(), 1u);
  // The lower level did reach the file, in spite of the warning.
  EXPECT_EQ(all[0].G_SECLEVEL, 2);
  EXPECT_TRUE(verifyPassword(all[0].PASSWORDHASH.str(), "pass1"));
}

// ADMIN can't be kept as a name once the form is saved. The checks run in order, first the name
// and then the password.
TEST_F(SecurityTest, TheFirstSupervisorMustGetANameAndAPassword) {
  makeLog();
  addUsers({{"ADMIN", "", 1}});
  openUsersWindow();
  driver_.press("?Change");
  driver_.window("UpdateAuthorisedUsers");
  driver_.press("?OK");
  expectBox("Reserved User Name...",
            "Please use the users actual name.||ADMIN is reserved for use with the initial setup.", "OK");
  driver_.set("?USE:UserName", "Sue");
  // Blank isn't accepted here because this user has no stored password to keep; for a user who has
  // one, a blank field leaves it unchanged.
  driver_.press("?OK");
  expectBox("Invalid Password...", "Password must be at least 4 characters long.", "OK");
  EXPECT_EQ(driver_.current().focus(), "?USE:PASSWORD");
  // Four characters is the shortest password accepted.
  driver_.set("?USE:PASSWORD", "abcd");
  driver_.press("?OK");
  EXPECT_FALSE(driver_.find("UpdateAuthorisedUsers"));
  auto all = users();
  ASSERT_EQ(all.size(), 1u);
  // The name was typed as Sue and is stored in capitals.
  EXPECT_EQ(all[0].UserName.str(), "SUE");
  EXPECT_TRUE(verifyPassword(all[0].PASSWORDHASH.str(), "ABCD"));
}

TEST_F(SecurityTest, ADuplicateNameIsRefused) {
  makeLog();
  addUsers({{"ANN", "Pass1", 1}});
  openUsersWindow();
  driver_.press("?Insert");
  driver_.window("UpdateAuthorisedUsers");
  // Typed in small letters on purpose: it becomes ANN and so clashes with the record already
  // there.
  driver_.set("?USE:UserName", "ann");
  driver_.set("?USE:PASSWORD", "Other1");
  driver_.press("?OK");
  ASSERT_TRUE(box());
  // Only the name of the key is looked for, which leaves the rest of the message free to change.
  EXPECT_NE(box()->text.find("USE:K_UserName"), std::string::npos) << box()->text;
  answer("OK");
  EXPECT_TRUE(driver_.find("UpdateAuthorisedUsers"));
  // The form is still open with its entries, so Cancel may ask before dropping them; the loop
  // answers whatever comes up.
  driver_.press("?Cancel");
  while (box()) answer("Yes");
  EXPECT_EQ(users().size(), 1u);
}

// ANN's password is stored by the fixture and mary's through the form, so both ways into the file
// are covered.
TEST_F(SecurityTest, NoPasswordCanBeReadFromTheListTheReportOrTheFile) {
  makeLog();
  addUsers({{"ANN", "Pass1", 1}});
  openUsersWindow();
  insertUser("mary", "Sesame77", 2);
  driver_.window("BrowseAuthorisedUsers");
  ui::List& list = driver_.current().list("?Browse:1");
  ASSERT_EQ(list.count(), 2);
  // The second column shows the same mask for both users, whatever the length of the password.
  for (int r = 1; r <= 2; ++r) EXPECT_EQ(list.shown(r, 2), std::string(kPasswordMask));

  // The ditto key copies the last saved user's name and level, never a password.
  driver_.press("?Insert");
  driver_.window("UpdateAuthorisedUsers");
  driver_.key("?USE:PASSWORD", ui::Key::CtrlApostrophe);
  EXPECT_EQ(driver_.current()["?USE:PASSWORD"].screen(), "");
  EXPECT_TRUE(driver_.current()["?USE:PASSWORD"].password());
  // The same key does fill in the name, which shows that the empty password field above isn't just
  // a key without effect.
  driver_.key("?USE:UserName", ui::Key::CtrlApostrophe);
  EXPECT_EQ(driver_.current()["?USE:UserName"].screen(), "MARY");
  driver_.press("?Cancel");
  while (box()) answer("Yes");

  // Has to exist before Print is pressed, since it collects the text of the printed report.
  test::PrintedReports printed;
  defaults().USERNOTWANTPREVIEW = 1;  // the list is previewed all the same
  driver_.window("BrowseAuthorisedUsers");
  driver_.press("?Print");
  ASSERT_TRUE(driver_.find("PreviewReport"));
  driver_.window("PreviewReport");
  driver_.press("?Print");
  ASSERT_TRUE(driver_.dialog("Office"));
  // Puts the shared setting back so that it doesn't affect what follows.
  defaults().USERNOTWANTPREVIEW = 0;
  ASSERT_EQ(printed.size(), 1u);
  const std::string& printedText = printed[0].text;
  EXPECT_NE(printedText.find("CONFIDENTIAL"), std::string::npos);
  EXPECT_NE(printedText.find("MARY"), std::string::npos);
  EXPECT_NE(printedText.find(std::string(kPasswordMask)), std::string::npos);
  // Looked for as typed and in capitals, because passwords match regardless of letter case and
  // could be kept in either form.
  for (const char* secret : {"SESAME77", "Sesame77", "PASS1", "Pass1"}) {
    EXPECT_EQ(printedText.find(secret), std::string::npos) << secret;
    EXPECT_EQ(fileBytes("receipts.tps").find(secret), std::string::npos) << secret;
  }
}

// Over the longest names the users file holds, the confidential list's
// fit check (support/layoutcheck.h) finds no text that runs out of its box
// or into another.
TEST_F(SecurityTest, TheUsersListFitsTheLongestData) {
  makeLog();
  // W is among the widest letters in a proportional font, so a text full of them needs the most
  // room.
  GLO.ClubName = std::string(60, 'W');
  // Two users can't share a name, so the second ends in V to differ while keeping the full 15
  // characters.
  addUsers({{std::string(15, 'W'), "Pass1", 1, std::string(20, 'W')},
            {std::string(14, 'W') + "V", "Pass2", 4, std::string(20, 'W')}});
  test::PrintedReports printed;
  printed.keepFaults();
  openUsersWindow();
  driver_.window("BrowseAuthorisedUsers");
  driver_.press("?Print");
  ASSERT_TRUE(driver_.find("PreviewReport"));
  driver_.window("PreviewReport");
  driver_.press("?Print");
  ASSERT_TRUE(driver_.dialog("Office"));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

// Tries the removal three times: declined at the question, blocked by another user of the file,
// and finally carried out. Only the last may delete the file, switch protection off and write an
// audit record.
TEST_F(SecurityTest, RemovingProtectionDeletesTheUsersAndSwitchesItOff) {
  makeLog();
  editDefaults([](DEFAULTS& c) { c.PASSWORDYN = 1; });
  addUsers({{"ANN", "Pass1", 1}});
  openUsersWindow();
  driver_.press("?RemovePasswordProtection");
  expectBox("Please confirm...", "Remove Password Protection?||All user names and passwords will be deleted.", "No");
  expectBox("No action taken...", "Password protection is still on.", "OK");
  EXPECT_TRUE(std::filesystem::exists("receipts.tps"));

  // Another window holding the file keeps it, and protection stays on.
  run([] {
    auto& U = use<Receipts>(fiber::currentThread());
    UseDataFile(U);
    // The message box keeps this thread waiting between opening and releasing the file, so the
    // file stays in use until the box is answered.
    ui::message("holding", "Holder");
    ReleaseDataFile(U);
  });
  driver_.window("BrowseAuthorisedUsers");
  driver_.press("?RemovePasswordProtection");
  answer("Yes");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Not removed...");
  answer("OK");
  // A removal that fails must change nothing: the file, the setting and the audit log are all as
  // before.
  EXPECT_TRUE(std::filesystem::exists("receipts.tps"));
  EXPECT_EQ(defaults().PASSWORDYN, 1);
  EXPECT_TRUE(logRecords().empty());
  answer("OK");  // the holder lets go

  // With the file released, the same steps now go through, and the users window closes itself
  // afterwards.
  driver_.window("BrowseAuthorisedUsers");
  driver_.press("?RemovePasswordProtection");
  answer("Yes");
  expectBox("Done...", "Password protection has been removed.", "OK");
  EXPECT_FALSE(driver_.find("BrowseAuthorisedUsers"));
  EXPECT_FALSE(std::filesystem::exists("receipts.tps"));
  EXPECT_EQ(defaults().PASSWORDYN, 0);
  auto logs = logRecords();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].WARNINGSTRG.str(), "Password Protection Removed");
  EXPECT_EQ(base::readIni("QVal.ini", "BrowseAuthorisedUsers", "XPosit"), "");
}

// ---- the audit log list and the shut-down warning -----------------------------------

TEST_F(SecurityTest, TheLogListMarksRunsThatDidNotEndCleanly) {
  run([] {
    auto& L = use<LOG>(fiber::currentThread());
    ASSERT_EQ(db::create(L), 0);
    ASSERT_EQ(db::open(L), 0);
    // Adds one run to the log; the duration is stored as given by off - on and isn't corrected for
    // a run past midnight.
    auto add = [&](const char* user, const char* ok, base::Time on, base::Time off) {
      db::clear(L);
      L.USERID = user;
      L.LOGDATE = base::makeDate(3, 1, 2024);
      L.LOGON = on;
      // The log-off time is a decimal field, unlike the log-on time, so the time number is
      // converted with no decimal places.
      L.LOGOFF = base::Decimal::fromUnits(off, 0);
      L.DURATION = off - on;
      L.CLOSEOK = ok;
      L.WARNINGSTRG = "note";
      ASSERT_EQ(db::add(L), 0);
    };
    add("ANN", "OK", base::makeTime(9, 5), base::makeTime(17, 45));
    // The run that ended badly also goes past midnight: 0:30 less 23:00 is -22:30, shown below
    // with its minus sign.
    add("BOB", "NOT OK!", base::makeTime(23, 0), base::makeTime(0, 30));
    // Neither OK nor NOT OK!: such a run must not be marked, and its duration is zero.
    add("CARL", "n/a", base::makeTime(12, 0), base::makeTime(12, 0));
    db::close(L);
  });
  driver_.start("BrowseLogFile");
  driver_.window("BrowseLogFile");
  ui::List& list = driver_.current().list("?Browse:1");
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.shown(1, 1), "ANN");
  EXPECT_EQ(list.shown(1, 2), "01/03/2024");
  EXPECT_EQ(list.shown(1, 3), "9-05AM");
  EXPECT_EQ(list.shown(1, 4), "5-45PM");
  // From 9:05 to 17:45 is 8 hours 40 minutes.
  EXPECT_EQ(list.shown(1, 5), "8:40:00");
  EXPECT_EQ(list.shown(2, 5), "-22:30:00");
  // Only BOB's run is marked, and only in its normal text colour; the colour used when the row is
  // selected stays the default.
  for (int c : {5, 6}) {
    EXPECT_EQ(list.row(2).cells[std::size_t(c)].colours.text, 255);
    EXPECT_EQ(list.row(2).cells[std::size_t(c)].colours.selectedText, ui::kDefaultColour);
    EXPECT_EQ(list.row(1).cells[std::size_t(c)].colours.text, ui::kDefaultColour);
    EXPECT_EQ(list.row(3).cells[std::size_t(c)].colours.text, ui::kDefaultColour);
  }
  driver_.press("?Close");
  EXPECT_FALSE(driver_.find("BrowseLogFile"));
}

// The warning can't be dismissed unread: Close is disabled until the box is ticked, and closing
// the window by other means has no effect either.
TEST_F(SecurityTest, TheShutDownWarningWaitsForTheTick) {
  driver_.start("Win_WarnShutDownError");
  driver_.window("Win_WarnShutDownError");
  EXPECT_EQ(driver_.current().title(), "Very Important - Please Read");
  EXPECT_TRUE(driver_.current()["?String1"].shownFont()->bold());
  // No font of its own means a null pointer here, while the first line has one and is bold.
  EXPECT_FALSE(driver_.current()["?String2"].shownFont()) << "the other lines in the program's font";
  EXPECT_FALSE(driver_.current()["?Close"].enabled());
  driver_.close();
  EXPECT_TRUE(driver_.find("Win_WarnShutDownError"));
  driver_.set("?LOC:HAVEREAD", "1");
  EXPECT_TRUE(driver_.current()["?Close"].enabled());
  // Taking the tick away disables Close again, so the button follows the box and isn't released
  // for good by the first tick.
  driver_.set("?LOC:HAVEREAD", "0");
  EXPECT_FALSE(driver_.current()["?Close"].enabled());
  driver_.set("?LOC:HAVEREAD", "1");
  driver_.press("?Close");
  EXPECT_FALSE(driver_.find("Win_WarnShutDownError"));
}

}  // namespace
}  // namespace qv::frametest
