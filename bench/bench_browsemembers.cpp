// The member browse over 10,000 members, headless: opening it, changing tab
// (name order to category 3 and back, and category 3 the first time) and a
// page down; beside them the first page of the name order read by a
// seeking query on SQLite's own API (prepared once, the list's columns
// only) and the selected member read whole for the panel, under one read
// transaction: the floor the browse is measured against.
//
// The open is also measured against the data work it needs, at 10,000 and
// 100,000 members, and every browse action a user waits for at 100,000.
//
// Data: 10,000 generated members (every tenth in category 3, each with two
// phones) in a folder of their own (QV_BENCH_DIR, default /tmp); 100,000
// and a million in others, kept between runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "benchdata.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "members/membersbrowse.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"
#include "rawsqlite.h"
#include "turns.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr int kMembers = 10000;

// The members of one size in a folder of their own under the benchmark's,
// made on first use and set as the data folder. Sizes above kMembers are
// kept between runs in a folder of their own under QV_BENCH_DIR (default
// /tmp), named after the size and the way they are made, so that a million
// members are made once (renamed into place only when whole).
constexpr int kMadeVersion = 3;

void fillBrowseMember(int& i, Members2& m) {
  m.Cat[2] = ++i % 10 == 0 ? 1 : 0;
  m.Notes = "Some notes about the member.";
}

void useMembers(int count) {
  static std::set<int> made;
  if (count > kMembers) {
    const char* env = std::getenv("QV_BENCH_DIR");
    const std::string base = std::string(env && *env ? env : "/tmp") + "/qv_bench_members_kept";
    const std::string folder = base + "/" + std::to_string(count) + "_v" + std::to_string(kMadeVersion);
    if (!std::filesystem::exists(folder + "/" + db::layoutOf<Members2>().diskName)) {
      const std::string making = folder + "-making-" + std::to_string(getpid());
      std::filesystem::create_directories(making);
      db::setDataFolder(making);
      int i = 0;
      bench::makeMembersWithPhones(
          count, [](const bench::SampleMember&) { return 2; },
          [&i](Members2& m, const bench::SampleMember&) { fillBrowseMember(i, m); });
      db::releaseIdleConnections();
      std::error_code ec;
      std::filesystem::rename(making, folder, ec);
      if (ec) std::filesystem::remove_all(making, ec);  // another run made it meanwhile
    }
    db::setDataFolder(folder);
    return;
  }
  const std::string folder = bench::benchFolder("members") + "/" + std::to_string(count);
  std::filesystem::create_directories(folder);
  db::setDataFolder(folder);
  if (!made.insert(count).second) return;
  int i = 0;
  bench::makeMembersWithPhones(
      count, [](const bench::SampleMember&) { return 2; },
      [&i](Members2& m, const bench::SampleMember&) { fillBrowseMember(i, m); });
}

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  useMembers(kMembers);
}

struct Desk {
  Desk() {
    makeData();
    InstallRuntimeHooks();
    registerMembersbrowse();
    defaults().REPORTFILTER = "MBR:Active=1";
  }
  ui::Driver driver;
  ui::Window& win() { return driver.window("BrowseMembers"); }
  void open() {
    driver.start("BrowseMembers");
    if (!driver.find("BrowseMembers")) std::abort();
  }
  void close() {
    driver.window("BrowseMembers");
    driver.press("?Close");
  }
};

void BM_MembersOpen(benchmark::State& state) {
  Desk d;
  for (auto _ : state) {
    d.open();
    state.PauseTiming();
    d.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MembersOpen)->Unit(benchmark::kMillisecond);

void BM_MembersChangeTab(benchmark::State& state) {
  Desk d;
  d.open();
  bool category = false;
  for (auto _ : state) {
    category = !category;
    d.driver.tab("?CURRENTTAB", category ? 6 : 1);
  }
  d.close();
}
BENCHMARK(BM_MembersChangeTab)->Unit(benchmark::kMillisecond);

// A tab shown for the first time in this browse, at `members` members: its
// category (or subset) is counted over the whole file and its page read.
// Each round opens the browse anew (untimed) and visits the tab once; the
// time is the mean, "slowest_ms" the longest round (target: under 100 ms).
void BM_MembersFirstVisitToATab(benchmark::State& state) {
  makeData();
  useMembers(int(state.range(0)));
  {
    Desk d;
    double slowest = 0;
    for (auto _ : state) {
      state.PauseTiming();
      d.open();
      state.ResumeTiming();
      const auto t0 = Clock::now();
      d.driver.tab("?CURRENTTAB", int(state.range(1)));
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      state.PauseTiming();
      d.close();
      state.ResumeTiming();
    }
    state.counters["slowest_ms"] = slowest;
  }
  useMembers(kMembers);
}
BENCHMARK(BM_MembersFirstVisitToATab)
    ->ArgNames({"members", "tab"})
    ->Args({kMembers, 6})
    ->ArgsProduct({{100000}, benchmark::CreateDenseRange(4, 21, 1)})
    ->Unit(benchmark::kMillisecond);

void BM_MembersPageDown(benchmark::State& state) {
  makeData();
  useMembers(int(state.range(0)));
  {
    Desk d;
    d.open();
    int pages = 0;
    for (auto _ : state) {
      if (++pages == 400) {
        state.PauseTiming();
        ui::input::scroll(d.win(), "?MEMBERSLIST", ui::Scroll::Top);
        d.driver.run();
        pages = 0;
        state.ResumeTiming();
      }
      ui::input::scroll(d.win(), "?MEMBERSLIST", ui::Scroll::PageDown);
      d.driver.run();
    }
    d.close();
  }
  useMembers(kMembers);
}
BENCHMARK(BM_MembersPageDown)->Arg(kMembers)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int pageRows() {
  Desk d;
  d.open();
  const int rows = d.win().list("?MEMBERSLIST").count();
  d.close();
  db::releaseIdleConnections();
  return rows;
}

// Page down in the name order of active members as a program on SQLite's
// own API would do it: one seeking query from the last row shown (its
// names and place: the index is entered there, as a keyset), prepared
// once, reading only the columns the list shows; the member now selected
// (the same line of the new page) read whole for the panel, with its type's
// fee, its first phones and its two receipt sums, as the panel shows them.
// The page's own reads are under one read transaction of the member file.
// Each file is read through SQLite's own cache.
struct RawPageDown {
  bench::RawFile mbr = bench::RawFile::of<Members2>(), typ = bench::RawFile::of<MTypes>(),
                 mph = bench::RawFile::of<MPhones>(), subs = bench::RawFile::of<SubsRC>(),
                 sundry = bench::RawFile::of<SundryRC>();
  sqlite3_stmt *first, *after, *whole, *begin, *end, *type, *phone, *subsSum, *sundrySum;
  int rows = 0;
  std::string lastName, firstName;
  std::int64_t lastPos = 0;
  std::vector<std::int64_t> page;  // the positions of the page's rows
  std::vector<std::string> shown;
  explicit RawPageDown(int pageRows) : rows(pageRows) {
    const std::string columns = "SELECT pos, TagMember, LastName, FirstName, MIDDLENAME, SALUTATION, MemberNumber, "
                                "MemberType, Active, HL, SpareDate1, MemberID FROM records WHERE Active=1 AND "
                                "(LastName<>'' OR FirstName<>'')";
    const std::string order = " ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos LIMIT ?4";
    first = mbr.prepare(columns + " AND ?1 IS NULL AND ?2 IS NULL AND ?3 IS NULL" + order);
    after = mbr.prepare(columns +
                        " AND LastName COLLATE NOCASE >= ?1 AND (LastName COLLATE NOCASE > ?1 OR "
                        "(LastName COLLATE NOCASE = ?1 AND (FirstName COLLATE NOCASE > ?2 OR "
                        "(FirstName COLLATE NOCASE = ?2 AND pos > ?3))))" +
                        order);
    whole = mbr.prepare("SELECT * FROM records WHERE pos = ?1");
    begin = mbr.prepare("BEGIN");
    end = mbr.prepare("COMMIT");
    type = typ.prepare("SELECT SUBSCRIPTIONFEE FROM records WHERE (MemberType<>'') AND MemberType COLLATE NOCASE "
                       "= ?1 ORDER BY MemberType COLLATE NOCASE, pos LIMIT 1");
    phone = mph.prepare("SELECT DESCRIPTION, PhoneNumber, PHONEEXTENSION FROM records WHERE (MemberID<>0) AND "
                        "MemberID = ?1 ORDER BY MemberID, pos LIMIT 5");
    subsSum = subs.prepare("SELECT count(*), sum(Amount) FROM records WHERE MemberID = ?1");
    sundrySum = sundry.prepare("SELECT count(*), sum(AMOUNT2) FROM records WHERE Members2ID = ?1");
  }
  static void run(sqlite3_stmt* s) {
    while (sqlite3_step(s) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(s); ++i) benchmark::DoNotOptimize(sqlite3_column_text(s, i));
    sqlite3_reset(s);
  }
  // The first page (top) or the next one; the rows read.
  int read(bool top) {
    run(begin);
    sqlite3_stmt* st = top ? first : after;
    if (top) {
      for (int i = 1; i <= 3; ++i) sqlite3_bind_null(st, i);
    } else {
      sqlite3_bind_text(st, 1, lastName.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, firstName.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 3, lastPos);
    }
    sqlite3_bind_int(st, 4, rows);
    page.clear();
    std::int64_t memberId = 0;
    std::string memberType;
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (page.empty()) {
        memberId = sqlite3_column_int64(st, 11);
        memberType = std::string(bench::columnText(st, 7));
      }
      page.push_back(sqlite3_column_int64(st, 0));
      for (int col : {1, 6, 8, 9, 10}) benchmark::DoNotOptimize(sqlite3_column_int64(st, col));
      for (int col : {4, 5, 7}) benchmark::DoNotOptimize(sqlite3_column_text(st, col));
      lastName = bench::columnText(st, 2);
      firstName = bench::columnText(st, 3);
      lastPos = page.back();
    }
    sqlite3_reset(st);
    if (!page.empty()) {
      sqlite3_bind_int64(whole, 1, page.front());
      if (sqlite3_step(whole) == SQLITE_ROW) {
        shown.resize(std::size_t(sqlite3_column_count(whole)));
        for (int col = 0; col < sqlite3_column_count(whole); ++col)
          shown[std::size_t(col)].assign(bench::columnText(whole, col));
      }
      sqlite3_reset(whole);
    }
    run(end);
    sqlite3_bind_text(type, 1, memberType.c_str(), -1, SQLITE_TRANSIENT);
    run(type);
    for (sqlite3_stmt* q : {phone, subsSum, sundrySum}) {
      sqlite3_bind_int64(q, 1, memberId);
      run(q);
    }
    return int(page.size());
  }
};

// The positions of the rows the browse's list shows.
std::vector<std::int64_t> listed(ui::Window& w) {
  std::vector<std::int64_t> out;
  for (const ui::Row& r : w.list("?MEMBERSLIST").rows()) out.push_back(std::stoll(r.position));
  return out;
}

// Page down in the browse and on the raw side in turns, at 10,000, 100,000
// and a million members, both from the top again every 200 pages (outside
// the timing), taking turns at going first; each page's rows must be the same members on both sides
// before a time counts. "ratio": the browse's median over the raw side's.
void BM_MembersPageDownOverRaw(benchmark::State& state) {
  makeData();
  useMembers(int(state.range(0)));
  {
    const int rows = pageRows();
    Desk d;
    d.open();
    RawPageDown raw(rows);
    raw.read(true);
    bench::Turns turns;
    int pages = 0;
    std::string wrong;
    for (auto _ : state) {
      if (++pages == 200) {
        ui::input::scroll(d.win(), "?MEMBERSLIST", ui::Scroll::Top);
        d.driver.run();
        raw.read(true);
        pages = 0;
      }
      // The side that reads a page first may find it outside the system's
      // file cache (a million members do not all stay there): they take
      // turns at going first.
      const auto browse = [&] {
        turns.time(0, [&] {
          ui::input::scroll(d.win(), "?MEMBERSLIST", ui::Scroll::PageDown);
          d.driver.run();
        });
      };
      const auto rawPage = [&] { turns.time(1, [&] { raw.read(false); }); };
      if (pages % 2) {
        browse();
        rawPage();
      } else {
        rawPage();
        browse();
      }
      if (wrong.empty() && listed(d.win()) != raw.page) {
        wrong = "the browse and the raw side show other members after page " + std::to_string(pages);
        for (auto p : listed(d.win())) wrong += " " + std::to_string(p);
        wrong += " /";
        for (auto p : raw.page) wrong += " " + std::to_string(p);
      }
    }
    d.close();
    if (!wrong.empty()) state.SkipWithError(wrong.c_str());
    turns.report(state, "browse", "raw");
  }
  useMembers(kMembers);
}
BENCHMARK(BM_MembersPageDownOverRaw)->Arg(kMembers)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(300)->UseRealTime();

// The first page of the name order of active members, as a program on
// SQLite's own API would read it for a list: one seeking query on the name
// index, prepared once, reading only the columns the list shows (and those
// its colours depend on) as their own types; and the selected member (the
// first row) read whole, as the panel beside the list shows it, both under
// one read transaction (one lock of the file, as the browse takes). The
// browse keeps the selected member as it last read it while the file's data
// version stands; `keep` does the same, else the row is read every time.
struct RawFirstPage {
  sqlite3* c = nullptr;
  sqlite3_stmt* st = nullptr;
  sqlite3_stmt* whole = nullptr;
  sqlite3_stmt *begin = nullptr, *end = nullptr;
  int rows = 0;
  bool keep = true;
  explicit RawFirstPage(int pageRows, bool keepShown = true) : rows(pageRows), keep(keepShown) {
    const db::Layout& l = db::layoutOf<Members2>();
    const std::string file = db::findInFolder(l.diskName);
    if (sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, bench::kPlainVfs) != SQLITE_OK)
      std::abort();
    const std::string sql = "SELECT pos, TagMember, LastName, FirstName, MIDDLENAME, SALUTATION, MemberNumber, "
                            "MemberType, Active, HL, SpareDate1 FROM \"" + l.table +
                            "\" WHERE Active=1 AND (LastName<>'' OR FirstName<>'') ORDER BY LastName COLLATE NOCASE, "
                            "FirstName COLLATE NOCASE, pos LIMIT ?1";
    if (sqlite3_prepare_v3(c, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) std::abort();
    const std::string one = "SELECT * FROM \"" + l.table + "\" WHERE pos = ?1";
    if (sqlite3_prepare_v3(c, one.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &whole, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(c, "BEGIN", -1, SQLITE_PREPARE_PERSISTENT, &begin, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(c, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &end, nullptr) != SQLITE_OK)
      std::abort();
  }
  static void run(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) std::abort();
    sqlite3_reset(s);
  }
  ~RawFirstPage() {
    sqlite3_finalize(st);
    for (sqlite3_stmt* s : {whole, begin, end}) sqlite3_finalize(s);
    sqlite3_close(c);
  }
  int read() {
    run(begin);
    sqlite3_bind_int(st, 1, rows);
    int n = 0;
    std::int64_t first = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (n == 0) first = sqlite3_column_int64(st, 0);
      for (int col : {0, 1, 6, 8, 9, 10}) benchmark::DoNotOptimize(sqlite3_column_int64(st, col));
      for (int col : {2, 3, 4, 5, 7}) benchmark::DoNotOptimize(sqlite3_column_text(st, col));
      ++n;
    }
    sqlite3_reset(st);
    // The selected row as shown last stands while the file's data version
    // (what the read lock found) has not moved: the browse keeps it so.
    unsigned version = 0;
    sqlite3_file_control(c, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    if (!keep || first != shownPos || version != shownVersion || shown.empty()) {
      sqlite3_bind_int64(whole, 1, first);
      if (sqlite3_step(whole) != SQLITE_ROW) n = 0;
      // Kept as the panel shows it: numbers as numbers, texts copied.
      shown.resize(std::size_t(sqlite3_column_count(whole)));
      shownNumbers.resize(shown.size());
      for (int col = 0; col < sqlite3_column_count(whole); ++col) {
        if (sqlite3_column_type(whole, col) == SQLITE_INTEGER) {
          shownNumbers[std::size_t(col)] = sqlite3_column_int64(whole, col);
        } else {
          const unsigned char* t = sqlite3_column_text(whole, col);
          shown[std::size_t(col)].assign(t ? reinterpret_cast<const char*>(t) : "");
        }
      }
      sqlite3_reset(whole);
      shownPos = first;
      shownVersion = version;
    }
    benchmark::DoNotOptimize(shown.data());
    run(end);
    return n;
  }
  std::int64_t shownPos = -1;
  unsigned shownVersion = 0;
  std::vector<std::string> shown;
  std::vector<std::int64_t> shownNumbers;
};

void BM_MembersFirstPageSqlite(benchmark::State& state) {
  RawFirstPage raw(pageRows());
  for (auto _ : state) benchmark::DoNotOptimize(raw.read());
}
BENCHMARK(BM_MembersFirstPageSqlite)->Unit(benchmark::kMillisecond);

// The data work an open of the browse needs, as a program on SQLite's own
// API would do it on connections it holds, each statement prepared once:
// the members the list counts, its first page, the last row of the order
// (the far end of the thumb), and for the member selected the type, the
// phones and the receipt sums the panel shows. Each statement carries the
// conditions of the keys the layer reads by, so SQLite may use the same
// indexes.
struct RawOpen {
  struct Conn {
    sqlite3* c = nullptr;
    std::vector<sqlite3_stmt*> st;
    template <class R>
    void open() {
      const std::string file = db::findInFolder(db::layoutOf<R>().diskName);
      if (sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, bench::kPlainVfs) != SQLITE_OK)
        std::abort();
    }
    sqlite3_stmt* prepare(const std::string& sql) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v3(c, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) std::abort();
      st.push_back(s);
      return s;
    }
    ~Conn() {
      for (sqlite3_stmt* s : st) sqlite3_finalize(s);
      sqlite3_close(c);
    }
  };
  Conn members, types, phones, subs, sundry;
  sqlite3_stmt *count, *page, *last, *type, *phone, *subsSum, *sundrySum;
  int rows = 0;
  explicit RawOpen(int pageRows) : rows(pageRows) {
    members.open<Members2>();
    types.open<MTypes>();
    phones.open<MPhones>();
    subs.open<SubsRC>();
    sundry.open<SundryRC>();
    const std::string named = "(LastName<>'' OR FirstName<>'')";
    // Counting by the name key would look up every row from the index, ten
    // times the work of reading the table through.
    count = members.prepare("SELECT count(*) FROM records NOT INDEXED WHERE Active=1 AND " + named);
    page = members.prepare("SELECT pos, MemberID, TagMember, LastName, FirstName, MIDDLENAME, SALUTATION, "
                           "MemberNumber, MemberType, Active, HL, SpareDate1 FROM records WHERE Active=1 AND " +
                           named + " ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos LIMIT ?1");
    last = members.prepare("SELECT pos, LastName, FirstName FROM records WHERE Active=1 AND " + named +
                           " ORDER BY LastName COLLATE NOCASE DESC, FirstName COLLATE NOCASE DESC, pos DESC LIMIT 1");
    type = types.prepare("SELECT SUBSCRIPTIONFEE FROM records WHERE (MemberType<>'') AND MemberType COLLATE NOCASE "
                         "= ?1 ORDER BY MemberType COLLATE NOCASE, pos LIMIT 1");
    phone = phones.prepare("SELECT DESCRIPTION, PhoneNumber, PHONEEXTENSION FROM records WHERE (MemberID<>0) AND "
                           "MemberID = ?1 ORDER BY MemberID, pos LIMIT 5");
    subsSum = subs.prepare("SELECT count(*), sum(Amount) FROM records WHERE (MemberID<>0 OR DatePaid<>0 OR "
                           "TimePaid<>0) AND MemberID = ?1");
    sundrySum = sundry.prepare("SELECT count(*), sum(AMOUNT2) FROM records WHERE (Members2ID<>0 OR "
                               "DateProcessed<>0 OR TimePaid2<>0) AND Members2ID = ?1");
  }
  static void drain(sqlite3_stmt* st) {
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(st); ++i) benchmark::DoNotOptimize(sqlite3_column_text(st, i));
    sqlite3_reset(st);
  }
  // The rows of the first page.
  int read() {
    drain(count);
    sqlite3_bind_int(page, 1, rows);
    int n = 0;
    std::int64_t firstId = 0;
    std::string firstType;
    while (sqlite3_step(page) == SQLITE_ROW) {
      if (n++ == 0) {
        firstId = sqlite3_column_int64(page, 1);
        firstType = reinterpret_cast<const char*>(sqlite3_column_text(page, 8));
      }
      for (int col : {0, 1, 2, 7, 9, 10, 11}) benchmark::DoNotOptimize(sqlite3_column_int64(page, col));
      for (int col : {3, 4, 5, 6, 8}) benchmark::DoNotOptimize(sqlite3_column_text(page, col));
    }
    sqlite3_reset(page);
    drain(last);
    sqlite3_bind_text(type, 1, firstType.c_str(), -1, SQLITE_TRANSIENT);
    drain(type);
    for (sqlite3_stmt* st : {phone, subsSum, sundrySum}) {
      sqlite3_bind_int64(st, 1, firstId);
      drain(st);
    }
    return n;
  }
};

// The open and its data work in turns, over 10,000 and 100,000 members:
// "ratio" is the open's time (window, files, list and panel) over the raw
// data work's.
void BM_MembersOpenOverRaw(benchmark::State& state) {
  const int members = int(state.range(0));
  makeData();
  useMembers(members);
  Desk d;
  const int rows = pageRows();
  d.open();
  d.close();
  RawOpen raw(rows);
  raw.read();
  double layer = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    d.open();
    auto t1 = Clock::now();
    if (raw.read() != rows) state.SkipWithError("a short page");
    auto t2 = Clock::now();
    d.close();
    layer += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = plain > 0 ? layer / plain : 0;
  useMembers(kMembers);
}
BENCHMARK(BM_MembersOpenOverRaw)->Arg(kMembers)->Arg(100000)->Unit(benchmark::kMillisecond);

// The member browse opened as at a start: in a process of its own, forked
// for each turn, with nothing of the files in SQLite's caches (the system's
// file cache as a second start finds it). Times the open to its first page
// and panel; read_MB is what the process read from files meanwhile.
void BM_MembersOpenInANewProcess(benchmark::State& state) {
  const int members = int(state.range(0));
  makeData();
  useMembers(members);
  db::releaseIdleConnections();
  std::vector<double> ms, readMb;
  auto readBytes = [] {
    std::FILE* io = std::fopen("/proc/self/io", "r");
    long long rchar = -1;
    if (io) {
      char key[32];
      long long value = 0;
      while (std::fscanf(io, "%31s %lld", key, &value) == 2)
        if (std::string(key) == "rchar:") rchar = value;
      std::fclose(io);
    }
    return rchar;
  };
  for (auto _ : state) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeFds[0]);
      Desk d;
      useMembers(members);
      const long long before = readBytes();
      const auto t0 = Clock::now();
      d.open();
      const double took[2] = {std::chrono::duration<double, std::milli>(Clock::now() - t0).count(),
                              double(readBytes() - before) / 1e6};
      (void)!::write(pipeFds[1], took, sizeof took);
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    double took[2] = {-1, 0};
    const bool got = ::read(pipeFds[0], took, sizeof took) == sizeof took;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!got || took[0] < 0) {
      state.SkipWithError("the open failed in its process");
      break;
    }
    ms.push_back(took[0]);
    readMb.push_back(took[1]);
    state.SetIterationTime(took[0] / 1000);
  }
  state.counters["median_ms"] = bench::Turns::median(ms);
  state.counters["read_MB"] = bench::Turns::median(readMb);
  useMembers(kMembers);
}
BENCHMARK(BM_MembersOpenInANewProcess)->Arg(100000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both first pages in turns (browse, raw, raw reading again, ...), their
// medians compared: the browse's (a new tab and back, the view reset and
// read from the start) over the raw query's.
// ratio: over the raw side keeping the selected row as the browse does;
// ratioRereading: over a raw side reading it again at every page.
void BM_MembersFirstPageOverRaw(benchmark::State& state) {
  RawFirstPage raw(pageRows()), again(raw.rows, false);
  Desk d;
  d.open();
  std::vector<double> browseMs, rawMs, rereadMs;
  auto timed = [](std::vector<double>& into, auto f) {
    const auto t0 = Clock::now();
    f();
    into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  };
  for (auto _ : state) {
    d.driver.tab("?CURRENTTAB", 2);
    timed(browseMs, [&] { d.driver.tab("?CURRENTTAB", 1); });
    timed(rawMs, [&] {
      if (raw.read() != raw.rows) state.SkipWithError("a short page");
    });
    timed(rereadMs, [&] {
      if (again.read() != again.rows) state.SkipWithError("a short page");
    });
  }
  d.close();
  const double browse = bench::Turns::median(browseMs), plain = bench::Turns::median(rawMs),
               rereading = bench::Turns::median(rereadMs);
  state.counters["browse_ms"] = browse;
  state.counters["raw_ms"] = plain;
  state.counters["rereading_ms"] = rereading;
  state.counters["ratio"] = plain > 0 ? browse / plain : 0;
  state.counters["ratioRereading"] = rereading > 0 ? browse / rereading : 0;
}
BENCHMARK(BM_MembersFirstPageOverRaw)->Unit(benchmark::kMillisecond);

// The same first page in the browse: a new tab and back, the view reset and
// read from the start.
void BM_MembersFirstPageBrowse(benchmark::State& state) {
  Desk d;
  d.open();
  for (auto _ : state) {
    state.PauseTiming();
    d.driver.tab("?CURRENTTAB", 2);
    state.ResumeTiming();
    d.driver.tab("?CURRENTTAB", 1);
  }
  d.close();
}
BENCHMARK(BM_MembersFirstPageBrowse)->Unit(benchmark::kMillisecond);

// Every action of the browse a user waits for, at `members` members, each
// timed `kRounds` times in a round over all of them: the status buttons on
// the name, number and type tabs, every tab from the one before, a letter
// typed into the locator (the row it selects must begin with it), and the
// page moves. A counter an action: the
// longest of its times, ms (its first, uncounted visit as a rule: a browse
// keeps each order's count until the file changes), and "slowest_ms", the
// longest of all (target: under 100 ms each).
void BM_MembersEveryAction(benchmark::State& state) {
  constexpr int kRounds = 5;
  makeData();
  useMembers(int(state.range(0)));
  std::vector<std::pair<std::string, std::vector<double>>> actions;
  std::string missed;  // a letter typed into the locator that did not reach the list
  auto timed = [&](const std::string& name, auto f) {
    auto it = std::find_if(actions.begin(), actions.end(), [&](const auto& a) { return a.first == name; });
    if (it == actions.end()) it = actions.insert(actions.end(), {name, {}});
    const auto t0 = Clock::now();
    f();
    it->second.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  };
  {
    Desk d;
    d.open();
    for (auto _ : state) {
      for (int round = 0; round < kRounds; ++round) {
        for (int tab : {1, 2, 3}) {
          d.driver.tab("?CURRENTTAB", tab);
          const std::string at = "tab" + std::to_string(tab) + " ";
          for (const char* status : {"?Inactive", "?Both", "?Active"})
            timed(at + (status + 1), [&] { d.driver.press(status); });
        }
        for (int tab = 1; tab <= 21; ++tab) timed("to tab" + std::to_string(tab), [&] { d.driver.tab("?CURRENTTAB", tab); });
        d.driver.tab("?CURRENTTAB", 1);
        d.driver.press("?Both");
        d.driver.focus("?MEMBERSLIST");
        // Each letter must reach the list: the row it selects begins with
        // it (no name begins with Z: a seek past the last name, which shows
        // the last page).
        for (const char* letter : {"M", "Z", "W", "B"}) {
          // As the list takes a letter typed while it holds the keyboard (the
          // model's typing goes to entry fields only and would be refused).
          timed(std::string("locator ") + letter, [&] {
            if (!ui::input::locate(d.win(), "?MEMBERSLIST", *letter)) missed += std::string(letter) + " refused ";
            d.driver.run();
          });
          const ui::List& list = d.win().list("?MEMBERSLIST");
          const std::string name = list.selected() > 0 ? list.shown(list.selected(), 2) : std::string();
          if (*letter != 'Z' && (name.empty() || name[0] != *letter))
            missed += std::string(letter) + " selected \"" + name + "\" ";
          // Past the last name: the last page, its last row selected.
          if (*letter == 'Z' && (list.count() == 0 || list.selected() != list.count()))
            missed += "Z selected row " + std::to_string(list.selected()) + " of " + std::to_string(list.count()) + " ";
        }
        for (auto [name, move] : {std::pair{"page down", ui::Scroll::PageDown}, {"page up", ui::Scroll::PageUp},
                                  {"end", ui::Scroll::Bottom}, {"home", ui::Scroll::Top}})
          timed(name, [&] {
            ui::input::scroll(d.win(), "?MEMBERSLIST", move);
            d.driver.run();
          });
        d.driver.press("?Active");
      }
    }
    d.close();
  }
  double slowest = 0;
  for (const auto& [name, ms] : actions) {
    const double m = *std::max_element(ms.begin(), ms.end());
    state.counters[name + "_ms"] = m;
    slowest = std::max(slowest, m);
  }
  state.counters["slowest_ms"] = slowest;
  if (!missed.empty()) state.SkipWithError(("the locator did not reach the list: " + missed).c_str());
  useMembers(kMembers);
}
BENCHMARK(BM_MembersEveryAction)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A category tab that no member is in, at 100,000 members: the slowest of
// the actions above, on its own (from the name tab).
void BM_MembersEmptyCategoryTab(benchmark::State& state) {
  makeData();
  useMembers(int(state.range(0)));
  {
    Desk d;
    d.open();
    for (auto _ : state) {
      state.PauseTiming();
      d.driver.tab("?CURRENTTAB", 1);
      state.ResumeTiming();
      d.driver.tab("?CURRENTTAB", 4);
    }
    d.close();
  }
  useMembers(kMembers);
}
BENCHMARK(BM_MembersEmptyCategoryTab)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
