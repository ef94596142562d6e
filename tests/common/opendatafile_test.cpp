#include "common/opendatafile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "common_fixture.h"
#include "data/control.h"
#include "data/lookups.h"
#include "data/use.h"
#include "data/utility.h"
#include "runtime/fiber/scheduler.h"

namespace qv::commontest {
namespace {

class OpenDataFileTest : public DataFolderTest {
 protected:
  static db::File<Cats>& cats() { return use<Cats>(fiber::currentThread()); }

  // Opens CATS on a new thread; the thread waits afterwards in a box so its
  // instance stays alive. Returns whether the open returned. The thread may
  // still wait in a box after this returns: what it writes lives in the
  // fixture, not in this frame.
  bool openCats(bool allowCreate = true) {
    returned_ = false;
    run([this, allowCreate] {
      OpenDataFile(cats(), allowCreate);
      returned_ = true;
      open_ = cats().isOpen();
    });
    return returned_;
  }
  // Makes CATS's keys damaged; with `duplicates`, so that they cannot be
  // rebuilt either (two records with the same unique CatID).
  void damageKeys(bool duplicates) {
    run([&] { OpenDataFile(cats(), true); db::close(cats()); });
    std::string s = "UPDATE qv_meta SET value = 'damaged' WHERE name LIKE 'keys:%';";
    if (duplicates) {
      sqlite3* c = nullptr;
      ASSERT_EQ(sqlite3_open((dir_ + "/cats.tps").c_str(), &c), SQLITE_OK);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(c, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1, &st, nullptr);
      while (st && sqlite3_step(st) == SQLITE_ROW)
        s += "DROP INDEX \"" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "\";";
      sqlite3_finalize(st);
      sqlite3_close(c);
      s += "INSERT INTO records (CatID) VALUES (1), (1);";
    }
    sql("cats.tps", s);
  }

  bool open_ = false;
  bool returned_ = false;
};

TEST_F(OpenDataFileTest, MissingFileIsCreatedEmptyAndOpened) {
  std::int64_t count = -1;
  run([&] {
    OpenDataFile(cats(), true);
    open_ = cats().isOpen();
    count = db::records(cats());
  });
  EXPECT_TRUE(open_);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(db::exists("cats.tps"));
  EXPECT_FALSE(box());
}

TEST_F(OpenDataFileTest, ANewDefaultsFileHoldsItsSeededRecordOnce) {
  std::int64_t count = -1;
  auto openDefaults = [&] {
    run([&] {
      auto& CTRL = defaults();
      OpenDataFile(CTRL, true);
      count = db::records(CTRL);
      db::set(CTRL);
      ASSERT_EQ(db::next(CTRL), db::NoError);
      EXPECT_EQ(CTRL.GST, 1);
      EXPECT_EQ(CTRL.PASSWORDYN, 0);
      EXPECT_EQ(CTRL.REPORTFILTER.str(), "MBR:Active=1");
      EXPECT_EQ(CTRL.REPORTKEY.str(), "MBR:NameKey");
      EXPECT_EQ(CTRL.OPENATBROWSEYN, 1);
      EXPECT_EQ(CTRL.USERNOTWANTPREVIEW, 0);
      EXPECT_TRUE(CTRL.DEFAULTCITY.empty());
      db::close(CTRL);
    });
  };
  openDefaults();
  EXPECT_EQ(count, 1);
  openDefaults();  // an existing file is not seeded again
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(box());
}

TEST_F(OpenDataFileTest, ANewUtilityFileHoldsRecordsOneToFiveHundred) {
  std::vector<std::int32_t> numbers;
  run([&] {
    auto& UTIL = use<UTILITY>(fiber::currentThread());
    OpenDataFile(UTIL, true);
    db::set(UTIL, UTILITY::RECORDNUMBERKEY);
    while (db::next(UTIL) == db::NoError) numbers.push_back(UTIL.RecordNumber);
    db::close(UTIL);
    OpenDataFile(UTIL, true);  // an existing file is not seeded again
    EXPECT_EQ(db::records(UTIL), 500);
    db::close(UTIL);
  });
  ASSERT_EQ(numbers.size(), 500u);
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers.back(), 500);
  EXPECT_FALSE(box());
}

TEST_F(OpenDataFileTest, OpenAlreadyOpenCountsAsSuccess) {
  run([&] {
    OpenDataFile(cats(), true);
    OpenDataFile(cats(), true);
    open_ = cats().isOpen();
  });
  EXPECT_TRUE(open_);
  EXPECT_FALSE(box());
  EXPECT_FALSE(halted);
}

struct Ending {
  const char* name;
  std::function<void(const std::string& dir)> arrange;  // before the open
  bool allowCreate;
  std::string caption, text;      // the warning
  std::string halt;
};

// Every failure that cannot be repaired shows its warning, then the "Halt"
// box, and the program ends without the open returning.
TEST_F(OpenDataFileTest, FailuresThatEndTheProgram) {
  const Ending endings[] = {
      {"missing, creation not allowed", [](const std::string&) {}, false, "File Creation Error",
       "Error: (File Not Found (2)) creating cats.tps.  Press OK to end this application.", "File Creation Error!"},
      {"another layout", [](const std::string& dir) { std::ofstream(dir + "/cats.tps") << std::string(4096, 'x'); }, true, "Invalid File",
       "Error: (Invalid Record Declaration (47)) accessing cats.tps.  Press OK to end this application.",
       "Invalid File!"},
      {"still locked after the recover request",
       [](const std::string&) {
         db::failNext(db::FaultOp::Open, db::IsLocked, "Cats");
         db::failNext(db::FaultOp::Open, db::IsLocked, "Cats");
       },
       true, "File Access Error", "File (cats.tps) could not be opened.  Error: File Is Already Locked (32).",
       "Disk Error"},
      {"created but cannot be opened",
       [](const std::string&) {
         db::failNext(db::FaultOp::Open, db::FileNotFound, "Cats");
         db::failNext(db::FaultOp::Open, db::AccessDenied, "Cats");
       },
       true, "File Creation Error",
       "Error: (Access Denied (5)) opening created file:cats.tps.  Press OK to end this application.",
       "File Creation Error!"},
      {"any other error", [](const std::string&) { db::failNext(db::FaultOp::Open, db::AccessDenied, "Cats"); }, true,
       "File Access Error", "File (cats.tps) could not be opened.  Error: Access Denied (5).", "Disk Error"},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    std::filesystem::remove(dir_ + "/cats.tps");
    e.arrange(dir_);
    halted.reset();
    EXPECT_FALSE(openCats(e.allowCreate));
    auto b = box();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->caption, e.caption);
    EXPECT_EQ(b->text, e.text);
    answer("OK");
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->caption, "Halt");
    EXPECT_EQ(box()->text, e.halt);
    answer("OK");
    EXPECT_EQ(halted, e.halt);
    db::clearFaults();
  }
}

TEST_F(OpenDataFileTest, LockedFileOpensAfterTheRecoverRequest) {
  run([&] { OpenDataFile(cats(), true); db::close(cats()); });
  db::failNext(db::FaultOp::Open, db::IsLocked, "Cats");
  EXPECT_TRUE(openCats());
  EXPECT_TRUE(open_);
  EXPECT_FALSE(box());
}

TEST_F(OpenDataFileTest, DamagedKeysRebuiltWhenTheUserAgrees) {
  damageKeys(false);
  bool returned = false;
  run([&] {
    OpenDataFile(cats(), true);
    returned = true;
    open_ = cats().isOpen();
  });
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Invalid Key");
  EXPECT_EQ(box()->text, "cats.tps key file is invalid.  Do you want to rebuild the key?");
  answer("Yes");
  EXPECT_TRUE(returned);
  EXPECT_TRUE(open_);
  EXPECT_FALSE(box());
}

TEST_F(OpenDataFileTest, DamagedKeysRefusedOrNotRebuilt) {
  damageKeys(false);
  EXPECT_FALSE(openCats());
  answer("No");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->text, "Invalid Key!");
  answer("OK");
  EXPECT_EQ(halted, "Invalid Key!");

  halted.reset();
  std::filesystem::remove(dir_ + "/cats.tps");
  damageKeys(true);
  EXPECT_FALSE(openCats());
  answer("Yes");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Key Rebuild Error");
  EXPECT_EQ(box()->text,
            "Error: (Key File Must Be Rebuilt (46)) repairing key for cats.tps.  Press OK to end this application.");
  answer("OK");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->text, "Error Rebuilding Key!");
  answer("OK");
  EXPECT_EQ(halted, "Error Rebuilding Key!");
}

// The use count of one thread's instance, through the steps of its
// procedures: (action, count after, open after).
TEST_F(OpenDataFileTest, UseCountsOfOneThread) {
  struct Step {
    const char* action;
    int count;
    bool open;
  };
  const Step steps[] = {
      {"use", 1, true},       // the browse opens it
      {"use", 2, true},       // the form it calls finds it open
      {"release", 1, true},   // the form ends: still open for the browse
      {"release", 0, false},  // the browse ends: closed
      {"release", -1, false}, // a procedure that never opened it: count negative, nothing closed
      {"use", 0, false},      // the count was not 0, so nothing is opened
  };
  std::vector<std::pair<int, bool>> seen;
  run([&] {
    for (const Step& s : steps) {
      if (std::string_view(s.action) == "use")
        UseDataFile(cats());
      else
        ReleaseDataFile(cats());
      seen.emplace_back(cats().useCount, cats().isOpen());
    }
  });
  ASSERT_EQ(seen.size(), std::size(steps));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, steps[i].count) << "step " << i + 1;
    EXPECT_EQ(seen[i].second, steps[i].open) << "step " << i + 1;
  }
}

// Threads count their own instances; DEFAULTS has one instance and one
// count for the whole process.
TEST_F(OpenDataFileTest, ThreadsCountApartButDefaultsIsShared) {
  bool bOpen = false;
  int aCount = -9, bCount = -9;
  run([&] {
    UseDataFile(cats());
    UseDataFile(defaults());
    ui::message("Waiting", "A");
    ReleaseDataFile(cats());
    ReleaseDataFile(defaults());
    ui::message("Released", "A");
  });
  run([&] {
    UseDataFile(cats());
    UseDataFile(defaults());
    bCount = cats().useCount;
    ui::message("Waiting", "B");
    bOpen = cats().isOpen();
    aCount = DefaultsOpenCount();
    ReleaseDataFile(cats());
    ReleaseDataFile(defaults());
  });
  EXPECT_EQ(bCount, 1);
  EXPECT_EQ(DefaultsOpenCount(), 2);
  EXPECT_TRUE(defaults().isOpen());
  answer("OK");  // A releases its uses
  EXPECT_EQ(DefaultsOpenCount(), 1);
  EXPECT_TRUE(defaults().isOpen()) << "B still uses DEFAULTS";
  answer("OK");  // "Released"
  answer("OK");  // B goes on
  EXPECT_TRUE(bOpen) << "A's release closed B's instance";
  EXPECT_EQ(aCount, 1);
  EXPECT_EQ(DefaultsOpenCount(), 0);
  EXPECT_FALSE(defaults().isOpen());
}

}  // namespace
}  // namespace qv::commontest
