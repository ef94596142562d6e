// The kill harness: a write path run in a child process and killed before
// each of its steps in turn (kill/killpoints.h), the folder then opened
// again through the record layer and compared with the folder before and
// after the path. Every data file must pass SQLite's integrity check and the
// folder, the audit log with it, must be one or the other: never a mix.
//
// A path that commits a tick at a time (a bulk pass) may be cut off with
// some ticks done: then running it again must finish it, leaving the folder
// as one run would have (its safety copy the one the first run took).
#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <vector>
#include <string>

#include "kill/killpoints.h"
#include "subscriptions/bulk_fixture.h"

namespace qv::killtest {

class KillTest;

struct KillPath {
  const char* name = "";
  // In the test's process: the folder the path starts from.
  std::function<void(KillTest&)> seed = {};
  // In the child, not killed: what the user does before the write (opens
  // the form and fills it in).
  std::function<void(KillTest&)> prepare = {};
  // In the child, killed at each step in turn: the write path to its end.
  std::function<void(KillTest&)> act = {};
  // The path commits a tick at a time: a cut-off run is finished by the next.
  bool ticks = false;
  // The path's files stand each for itself (copies, exports): each must be
  // as before or as after, not the folder as a whole.
  bool eachFile = false;
  // Safety copies the path takes before its change: each may be as after
  // while the rest of the folder is still as before.
  std::vector<std::string> copies = {};
  // Files a cut-off run throws away (a build from nothing): the folder may
  // also be as before without them.
  std::vector<std::string> thrownAway = {};
  // Folders beside the data that the path works in (a restore's staged
  // set): what it leaves there is not compared.
  std::vector<std::string> outside = {};
  // A killed run is finished from another station: the folder is copied to
  // another path (on another disk where there is one), so that every file's
  // device, inode and path differ, and opened there first.
  bool elsewhere = false;
  // Files whose meaning the path's `next` judges (the run log, which a
  // close writes a key at a time): left out when the folder is compared.
  std::vector<std::string> judged = {};
  // In the test's process after each run, killed or not: what the next
  // start makes of the folder.
  std::function<void(KillTest&, bool killed)> next = {};
  // The path keeps a record of its own run that a kill leaves part way (a
  // backup's set in its log): instead of being compared with the folder
  // before and after, the folder after each kill, and after the run that
  // ends unkilled (finished), is judged by this.
  std::function<void(KillTest&, bool finished)> judge = {};
  // The path runs in a folder whose file system refuses to rename without
  // replacing (and to link), as a network share may (kill/killpoints.h).
  Refusal renames = Refusal::None;
};

// A path is named by its name in test lists.
inline void PrintTo(const KillPath& p, std::ostream* os) { *os << p.name; }

class KillTest : public bulktest::BulkTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  using ReceiptsTest::addMember;
  using ReceiptsTest::addSub;
  using ReceiptsTest::addSundry;
  using ReceiptsTest::add;
  using ReceiptsTest::addType;
  using ReceiptsTest::call;
  using DesktopTest::answer;
  using DesktopTest::shown;
  using DesktopTest::callWith;
  // How the child ended.
  enum class End { Killed, Finished, Failed };
  // Runs prepare and act in a child process killed before step n (n < 0:
  // not killed).
  End runChild(const KillPath& p, long n);
  // The folder as text: every file by name with its content; a data file
  // as its integrity check and its rows. Opens the data files through the
  // record layer first, as the next program would. asRun: as a run leaves
  // it whatever ran before (the audit log as the set of its entries, no
  // row versions).
  std::string state(bool asRun = false);
  // The folder as the seed left it, again.
  void restore();
  // The folder opened through the record layer at another path and on
  // another disk, as another station sees it, then put back as it left it.
  void openElsewhere();
  // Answers every question waiting, by `answers` (caption -> button, or
  // the choice of a dialog) or with its default button, until none waits.
  void settle(const std::map<std::string, std::string>& answers = {});
  void start(fiber::Procedure p) {
    run([p] { p(fiber::currentThread()); });
  }
  ui::Driver& driver() { return driver_; }

  void proves(const KillPath& p);

 private:
  std::string template_, oldCwd_, config_;
  std::vector<std::string> outside_;
};

}  // namespace qv::killtest
