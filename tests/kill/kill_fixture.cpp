#include "kill/kill_fixture.h"


#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <vector>

#include "data/club.h"
#include "data/control.h"
#include "data/members.h"
#include "data/receipts.h"
#include "kill/killpoints.h"
#include "numfind/files.h"

namespace qv::killtest {

namespace fs = std::filesystem;

namespace {

// Opens a data file through the record layer, which recovers what a killed
// program left (a hot journal, a cut-off restore) as the next program would.
template <class R>
void reopen(const std::string& name) {
  db::File<R> f;
  f.setName(name);
  int rc = db::open(f);
  EXPECT_EQ(rc, 0) << name << ": " << db::lastError().text;
  if (rc == 0) db::close(f);
}

struct Known {
  const char* name;
  void (*open)(const std::string&);
};
const Known kKnown[] = {
    {"members2.tps", reopen<Members2>}, {"mphones.tps", reopen<MPhones>},  {"subsrc.tps", reopen<SubsRC>},
    {"sundryrc.tps", reopen<SundryRC>}, {"log.tps", reopen<LOG>},          {"mtypes.tps", reopen<MTypes>},
    {"OldMem.tps", reopen<Members2>},   {"b4massud.tps", reopen<Members2>}, {"OldSubRC.tps", reopen<SubsRC>},
    {"OldSunRC.tps", reopen<SundryRC>}, {"contacts.tps", reopen<Contacts>}, {"unused.tps", reopen<numfind::UNUSED>},
    {"dummy.tps", reopen<numfind::DUMMY>}, {"TempMem.tps", reopen<Members2>},
};

bool isDatabase(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char head[16] = {};
  in.read(head, 16);
  return in.gcount() == 16 && std::string(head, 15) == "SQLite format 3";
}

bool deadJournal(const fs::path& p) {
  if (!p.filename().string().ends_with("-journal")) return false;
  std::ifstream in(p, std::ios::binary);
  char first = 0;
  return !in.get(first) || first == 0;
}

// Opens a database and reads it once: SQLite plays a hot journal back.
void recover(const std::string& path) {
  sqlite3* c = nullptr;
  if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
    sqlite3_exec(c, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  sqlite3_close(c);
}

// A data file as text: its integrity check, then each table's rows in
// their order.
std::string dumpDatabase(const std::string& path, bool asRun, bool logAnyOrder) {
  std::ostringstream out;
  sqlite3* c = nullptr;
  if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    out << "cannot open: " << sqlite3_errmsg(c) << "\n";
    sqlite3_close(c);
    return out.str();
  }
  auto rows = [&](const std::string& sql, int from) {
    std::vector<std::string> r;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      r.push_back(std::string("error: ") + sqlite3_errmsg(c));
      return r;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string line;
      for (int i = from; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        line += (i > from ? "|" : "") + (t ? std::string(reinterpret_cast<const char*>(t)) : std::string("NULL"));
      }
      r.push_back(line);
    }
    if (rc != SQLITE_DONE) r.push_back(std::string("error: ") + sqlite3_errmsg(c));
    sqlite3_finalize(st);
    return r;
  };
  for (const std::string& l : rows("PRAGMA integrity_check", 0)) out << "integrity " << l << "\n";
  for (const std::string& table : rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", 0)) {
    out << "table " << table << "\n";
    if (asRun && table == "sqlite_sequence") continue;
    // As a run leaves it: without pos and rowver (a pass run again after a
    // cut-off run writes some records twice), the audit log's entries in
    // any order but each as often as one run writes it (a run that finishes
    // a cut-off one records the pass once, with whichever run wrote it).
    const bool records = asRun && table != "qv_meta";
    std::vector<std::string> r = rows("SELECT * FROM \"" + table + "\" ORDER BY rowid", records ? 2 : 0);
    if (logAnyOrder) std::sort(r.begin(), r.end());
    for (const std::string& l : r) out << "  " << l << "\n";
  }
  sqlite3_close(c);
  return out.str();
}

// The first line where a and b differ, with its neighbours.
std::string difference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, m, last;
  int n = 0;
  while (true) {
    const bool more = static_cast<bool>(std::getline(x, l));
    const bool more2 = static_cast<bool>(std::getline(y, m));
    ++n;
    if (!more && !more2) return "(the same)";
    if (!more || !more2 || l != m)
      return "line " + std::to_string(n) + " after \"" + last + "\":\n    found: " + (more ? l : "(end)") +
             "\n    there: " + (more2 ? m : "(end)");
    last = l;
  }
}

// The folder's text by file.
std::map<std::string, std::string> byFile(const std::string& state) {
  std::map<std::string, std::string> out;
  std::string name;
  std::istringstream in(state);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("== ", 0) == 0)
      name = l.substr(3), out[name];
    else
      out[name] += l + "\n";
  }
  return out;
}

// Each file as it was before or as it is after (a file may be missing on
// either side).
std::string mixedFile(const std::string& s, const std::string& before, const std::string& after) {
  auto now = byFile(s), was = byFile(before), will = byFile(after);
  std::set<std::string> names;
  for (auto* m : {&now, &was, &will})
    for (auto& [n, _] : *m) names.insert(n);
  for (const std::string& n : names) {
    auto text = [&](auto& m) { return m.count(n) ? m[n] : std::string("(absent)"); };
    if (text(now) != text(was) && text(now) != text(will)) return n + ": " + difference(text(now), text(will));
  }
  return {};
}

// The state without the files named.
std::string without(const std::string& state, const std::vector<std::string>& names) {
  std::string out;
  for (auto& [name, text] : byFile(state))
    if (std::find(names.begin(), names.end(), name) == names.end()) out += "== " + name + "\n" + text;
  return out;
}

}  // namespace

void KillTest::SetUp() {
  BulkTest::SetUp();
  char tmpl[] = "/tmp/qvkillXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  template_ = tmpl;
  // The station's settings (the backup utility's drive table) outside the
  // data folder, as a user's configuration folder is.
  char config[] = "/tmp/qvkillcfgXXXXXX";
  ASSERT_NE(::mkdtemp(config), nullptr);
  config_ = config;
  ::setenv("XDG_CONFIG_HOME", config, 1);
  oldCwd_ = fs::current_path().string();
  fs::current_path(dir_);
  // What the passes lead on to, as doubles: they write nothing.
  for (const char* p : {"Win_Preferences", "StatCountTypes", "Rpt_MembersDateJoinedForSelMonth"})
    fiber::registerProcedure(p, [](fiber::Thread&) {});
}

void KillTest::TearDown() {
  for (const char* p : {"Win_Preferences", "StatCountTypes", "Rpt_MembersDateJoinedForSelMonth"})
    fiber::unregisterProcedure(p);
  fs::current_path(oldCwd_);
  std::error_code ignored;
  fs::remove_all(template_, ignored);
  fs::remove_all(config_, ignored);
  ::unsetenv("XDG_CONFIG_HOME");
  BulkTest::TearDown();
}

KillTest::End KillTest::runChild(const KillPath& p, long n) {
  db::releaseIdleConnections();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child's own failures, not those the test had before it.
    const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int parts = result->total_part_count();
    refuseRenames(p.renames);
    if (p.prepare) p.prepare(*this);
    if (result->total_part_count() == parts) {
      arm(n);
      p.act(*this);
      disarm();
    }
    std::fflush(nullptr);
    ::_exit(result->total_part_count() == parts ? 0 : 3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return End::Killed;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return End::Finished;
  ADD_FAILURE() << "the child ended with " << (WIFSIGNALED(status) ? "signal " : "exit code ")
                << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
  return End::Failed;
}

namespace {

// Opens the known data files through the record layer, as the next program
// would.
void openKnown() {
  db::releaseIdleConnections();
  for (const Known& k : kKnown)
    if (db::exists(k.name)) k.open(k.name);
  db::releaseIdleConnections();
}

// A folder on another disk than `near` when there is one at hand.
std::string folderElsewhere(const std::string& near) {
  struct stat here, shm;
  const bool otherDisk = ::stat(near.c_str(), &here) == 0 && ::stat("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev &&
                         ::access("/dev/shm", W_OK) == 0;
  std::string tmpl = std::string(otherDisk ? "/dev/shm" : "/tmp") + "/qvelsewhereXXXXXX";
  return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

}  // namespace

void KillTest::openElsewhere() {
  db::releaseIdleConnections();
  const std::string other = folderElsewhere(dir_);
  ASSERT_FALSE(other.empty());
  for (const auto& e : fs::directory_iterator(dir_)) {
    fs::copy(e.path(), fs::path(other) / e.path().filename(), fs::copy_options::recursive);
    fs::remove_all(e.path());
  }
  db::setDataFolder(other);
  fs::current_path(other);
  openKnown();
  db::setDataFolder(dir_);
  fs::current_path(dir_);
  for (const auto& e : fs::directory_iterator(other))
    fs::copy(e.path(), fs::path(dir_) / e.path().filename(), fs::copy_options::recursive);
  fs::remove_all(other);
}

std::string KillTest::state(bool asRun) {
  openKnown();
  // Any other database (a copy elsewhere in the folder) recovers as SQLite
  // opens it.
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    if (e.is_regular_file() && isDatabase(e.path())) recover(e.path().string());
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir_)) {
    const std::string rel = fs::relative(e.path(), dir_).string();
    if (std::any_of(outside_.begin(), outside_.end(), [&](const std::string& o) { return rel.rfind(o, 0) == 0; }))
      continue;
    // Lock side files hold nothing; a journal that starts with a zero byte
    // is no journal (SQLite takes it for one not hot and leaves it for the
    // next write to drop); a file still being made under its making name (or
    // a settings file's new text before its rename) is not in the folder yet;
    // the notes of what the safety copies were taken from name devices,
    // inodes and times no two runs share (a note out of date only costs a
    // copy made again).
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && !name.ends_with("-lock") && name != "copied-from" && name.find("-making") == std::string::npos &&
        name.find(".qvtmp") == std::string::npos && !deadJournal(e.path()))
      files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::string out;
  for (const fs::path& f : files) {
    const std::string rel = fs::relative(f, dir_).string();
    out += "== " + rel + "\n";
    if (isDatabase(f)) {
      out += dumpDatabase(f.string(), asRun, asRun && rel == "log.tps");
    } else {
      std::ifstream in(f, std::ios::binary);
      out += std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
    }
  }
  return out;
}

void KillTest::restore() {
  db::releaseIdleConnections();
  for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
  fs::copy(template_, dir_, fs::copy_options::recursive);
}

void KillTest::settle(const std::map<std::string, std::string>& answers) {
  for (int i = 0; i < 50; ++i) {
    const std::optional<test::Box> b = box();
    if (!b) return;
    const auto it = answers.find(b->caption);
    if (it != answers.end()) {
      // A button of a box, or the choice of a dialog (a printer).
      if (!answer(it->second)) driver_.dialog(it->second);
    }
    else if (!b->buttons.empty())
      answer(b->buttons[std::clamp<int>(b->defaultButton - 1, 0, int(b->buttons.size()) - 1)]);
    else
      answer("OK");
  }
  ADD_FAILURE() << "questions without end";
}

void KillTest::proves(const KillPath& p) {
  outside_ = p.outside;
  p.seed(*this);
  db::releaseIdleConnections();
  fs::copy(dir_, template_, fs::copy_options::recursive);

  // The folder as compared: without the files the path judges itself.
  auto compared = [&](bool asRun = false) {
    const std::string s = state(asRun);
    return p.judged.empty() ? s : without(s, p.judged);
  };
  auto next = [&](bool killed) {
    if (p.next) p.next(*this, killed);
  };
  ASSERT_EQ(runChild(p, -1), End::Finished) << p.name << " runs to its end";
  const std::string after = compared(), afterAsSet = compared(true);
  next(false);
  restore();
  ASSERT_EQ(runChild(p, 0), End::Killed) << p.name << " writes nothing";
  const std::string before = compared();
  next(true);
  ASSERT_NE(before, after) << p.name << " changes nothing";
  EXPECT_EQ(after.find("integrity ok\n") == std::string::npos && after.find("integrity ") != std::string::npos, false);

  int failures = 0;
  long n = 1;
  for (; n < 20000 && failures < 3; ++n) {
    restore();
    const End e = runChild(p, n);
    ASSERT_NE(e, End::Failed) << p.name << " failed in its run killed before step " << n;
    if (p.elsewhere && e == End::Killed) openElsewhere();
    if (p.judge) {
      const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
      const int parts = result->total_part_count();
      {
        SCOPED_TRACE(std::string(p.name) + (e == End::Finished ? " run to its end" : " killed before step " + std::to_string(n)));
        p.judge(*this, e == End::Finished);
      }
      if (result->total_part_count() != parts) ++failures;
      if (e == End::Finished) break;
      continue;
    }
    const std::string s = compared();
    next(e == End::Killed);
    if (e == End::Finished) {
      EXPECT_EQ(s, after) << p.name << " ran to its end unkilled: " << difference(s, after);
      break;
    }
    if (s == before || s == after) continue;
    if (!p.thrownAway.empty() && without(s, p.thrownAway) == without(before, p.thrownAway) &&
        byFile(s).count(p.thrownAway.front()) == 0)
      continue;
    if (!p.copies.empty()) {
      const std::string rest = without(s, p.copies);
      if ((rest == without(before, p.copies) || rest == without(after, p.copies)) && mixedFile(s, before, after).empty())
        continue;
    }
    if (p.eachFile) {
      const std::string mixed = mixedFile(s, before, after);
      if (mixed.empty()) continue;
      ADD_FAILURE() << p.name << " killed before step " << n << " left a file neither as before nor as after: "
                    << mixed;
      ++failures;
      continue;
    }
    if (p.ticks) {
      // Some ticks done: the next run finishes the pass.
      ASSERT_EQ(runChild(p, -1), End::Finished) << p.name << " run again after a kill before step " << n;
      const std::string again = state(true);
      if (again == afterAsSet) continue;
      ADD_FAILURE() << p.name << " killed before step " << n
                    << " and run again is not as after one run: " << difference(again, afterAsSet);
    } else {
      if (const char* keep = std::getenv("QV_KILL_KEEP")) {
        restore();
        runChild(p, n);
        fs::copy(dir_, std::string(keep) + "/" + std::to_string(n), fs::copy_options::recursive);
      }
      ADD_FAILURE() << p.name << " killed before step " << n << " is neither as before ("
                    << difference(s, before) << ") nor as after (" << difference(s, after) << ")";
    }
    ++failures;
  }
  std::printf("%s: %ld kill points\n", p.name, n);
}

}  // namespace qv::killtest
