// The CSV exports over 10,000 members and 100,000 receipts. The member
// export and the mail merge each run beside a program on SQLite's own API
// that writes the same file: the same members in the same order, read by
// one statement prepared once (the columns the file takes only), each line
// made and written in blocks, then synced and put in place as the export
// puts its file. Both files are compared byte for byte before
// a time is reported, and the ratio is the figure to watch; beside it the
// time of the record layer's view alone over the same members. The receipts
// export runs beside a pass of the kit over the same receipts that writes
// nothing. Then the CSV viewer's loading of a 100,000-line file beside
// reading it with the text-line reader, and its search for a word on the
// last line beside a plain scan that folds case the same way.
//
// The viewer's pairs run as many times as the library asks, so that the
// first run's fresh memory (which ever side comes first pays for it) does
// not weigh on one side only.
//
// The exports run as procedures on the headless desktop, the viewer they
// call replaced by one that only closes. Data: made once in a folder of its
// own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "benchdata.h"
#include "benchreport.h"
#include "common/globals.h"
#include "common/passrun.h"
#include "common/runtime_setup.h"
#include "common/textlines.h"
#include "data/control.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "letters/csvexports.h"
#include "letters/register.h"
#include "runtime/base/text.h"
#include "runtime/base/textfile.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/list.h"
#include "runtime/ui/window.h"
#include "rawprocess.h"
#include "rawsqlite.h"
#include "turns.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;
constexpr int kReceipts = 100000;
constexpr int kLines = 100000;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("csvexport");
  InstallRuntimeHooks();
  registerCsvExports();
  fiber::registerProcedure("Win_ViewCSVFile", [](fiber::Thread&) {});
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    m.EmailAddress = s.firstName + "@example.nz";
    m.SALUTATION = "Mr";
  });
  db::File<MTypes> t;
  db::create(t);
  db::open(t);
  for (const char* type : {"A", "B", "C", "D", "E", "F"}) {
    db::clear(t);
    t.MemberType = type;
    t.SUBSCRIPTIONFEE = base::Decimal(120);
    db::add(t);
  }
  db::close(t);
  db::File<SubsRC> r;
  db::create(r);
  db::open(r);
  db::begin({&r});
  for (int n = 1; n <= kReceipts; ++n) {
    db::clear(r);
    r.MemberID = n % kMembers + 1;
    r.MemberNumber = n % kMembers + 1;
    r.ReceiptNumber = n;
    r.DatePaid = 80000 + n % 365;
    r.TimePaid = n;
    r.MemberName = "Member, Number " + std::to_string(n);
    r.MemberType = "A";
    r.CashCheque = "Cash";
    r.DESCRIPTION = "Subscription";
    r.Amount = base::Decimal::fromUnits(4550, 2);
    db::add(r);
  }
  db::commit();
  db::close(r);
  defaults().REPORTKEY = "MBR:NameKey";
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs an export to its (empty) viewer, answering its questions.
void runExport(ui::Driver& d, CsvKind kind, const char* procedure) {
  GLO.CSVKind = kind;
  GLO.SelectionAccepted = 1;
  GLO.MEMBERNUMBERCSV = GLO.LASTNAMECSV = GLO.FIRSTNAMECSV = 1;
  d.start(procedure);
  while (d.question()) d.answer("1");
}

// ---- the raw side: a program on SQLite's own API -------------------------------------

// Appends a field as the exports write it: cut to its width (the sample
// data is ASCII: a byte is a character), without trailing blanks, in
// double quotes with any quote inside doubled.
void quoted(std::string& line, std::string_view text, std::size_t width) {
  text = bench::cut(text, width);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

// The member file read in the export's order by one statement prepared
// once; the file written in 64 KiB blocks from `header` and a line per
// member made by `line`, beside its name and synced and renamed over it,
// as the export puts its file in place.
template <class Line>
void writeRaw(bench::RawMembersByName& raw, const std::string& path, const std::string& header, Line&& line) {
  const std::string making = path + "-making";
  const int fd = ::open(making.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::string block = header;
  sqlite3_stmt* st = raw.statement();
  while (sqlite3_step(st) == SQLITE_ROW) {
    line(raw, block);
    block += "\r\n";
    if (block.size() >= 65536) {
      if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) std::abort();
      block.clear();
    }
  }
  sqlite3_reset(st);
  if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) std::abort();
  if (::fsync(fd) != 0) std::abort();
  ::close(fd);
  if (std::rename(making.c_str(), path.c_str()) != 0) std::abort();
}

// export.csv with the member number and the names ticked: twelve fields,
// the unticked ones empty.
void rawExportData(bench::RawMembersByName& raw, const std::string& path) {
  writeRaw(raw, path, {}, [](const bench::RawMembersByName& r, std::string& line) {
    line += R"("","","","",)";
    quoted(line, r.text(1), 25);
    line += ',';
    quoted(line, r.text(2), 20);
    line += R"(,"","","",)";
    quoted(line, std::to_string(sqlite3_column_int(r.statement(), 0)), 5);
    line += R"(,"","")";
  });
}

// The types' fees, read once, each written as the merge file shows it.
std::map<std::string, std::string, std::less<>> rawFees() {
  sqlite3* c = nullptr;
  const db::Layout& l = db::layoutOf<MTypes>();
  if (sqlite3_open_v2(db::findInFolder(l.diskName).c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                      bench::kPlainVfs) != SQLITE_OK)
    std::abort();
  sqlite3_stmt* st = nullptr;
  const std::string sql = "SELECT MemberType, SUBSCRIPTIONFEE FROM \"" + l.table + "\"";
  if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) std::abort();
  std::map<std::string, std::string, std::less<>> fees;
  while (sqlite3_step(st) == SQLITE_ROW) {
    // The dollar sign floats before the figure, both right-aligned in eight.
    char figure[32], text[40];
    std::snprintf(figure, sizeof figure, "$%.2f", double(sqlite3_column_int64(st, 1)) / 100.0);
    std::snprintf(text, sizeof text, "%8s", figure);
    fees[std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))] = text;
  }
  sqlite3_finalize(st);
  sqlite3_close(c);
  return fees;
}

constexpr const char* kMergeHeader =
    "\"To_First_LastName\",\"To_Title_Initial_LastName\",\"To_Title_First_LastName\",\"Address1\",\"Address2\","
    "\"City_Town\",\"Post_code\",\"FirstName\",\"LastName\",\"First_LastName\",\"Dear_FirstName\","
    "\"Dear_Title_LastName\",\"Member_Type\",\"$_Subs\",\"M_No\"\r\n";

void rawMailMerge(bench::RawMembersByName& raw, const std::string& path) {
  const auto fees = rawFees();
  writeRaw(raw, path, kMergeHeader, [&](const bench::RawMembersByName& r, std::string& line) {
    const std::string_view last = r.text(1), first = r.text(2), title = r.text(3);
    const std::string initial = first.empty() ? std::string(" ") : std::string(first.substr(0, 1));
    const std::string firstLast = std::string(first) + " " + std::string(last);
    quoted(line, firstLast, 40);
    line += ',';
    quoted(line, std::string(title) + " " + initial + ". " + std::string(last), 40);
    line += ',';
    quoted(line, std::string(title) + " " + firstLast, 40);
    line += ',';
    quoted(line, r.text(4), 35);
    line += ',';
    quoted(line, r.text(5), 30);
    line += ',';
    quoted(line, r.text(6), 25);
    line += ',';
    quoted(line, r.text(7), 10);
    line += ',';
    quoted(line, first, 25);
    line += ',';
    quoted(line, last, 25);
    line += ',';
    quoted(line, firstLast, 50);
    line += ',';
    quoted(line, "Dear " + std::string(first), 20);
    line += ',';
    quoted(line, title.empty() ? std::string("Dear Sir/Madam,") : "Dear " + std::string(title) + " " + std::string(last),
           30);
    line += ',';
    const std::string_view type = r.text(8);
    quoted(line, type, 15);
    line += ',';
    const auto fee = fees.find(type);
    quoted(line, fee == fees.end() ? std::string_view() : std::string_view(fee->second), 16);
    line += ',';
    quoted(line, std::to_string(sqlite3_column_int(r.statement(), 0)), 11);
  });
}

// The export and its raw side (in a process of its own, on SQLite's own
// cache), in turn in every iteration, the raw side once untimed first; the
// files are compared once both have been written. "ratio" is the median
// export over the median raw side.
void exportAgainstRaw(benchmark::State& state, CsvKind kind, const std::string& columns,
                      void (*rawSide)(bench::RawMembersByName&, const std::string&)) {
  makeData();
  const std::string program = csvexport::WorkingPath(csvexport::FileOfKind(kind));
  const std::string rawPath = bench::benchFolder("csvexport") + "/raw.csv";
  bench::RawProcess raw([&]() -> bench::RawProcess::Turn {
    auto r = std::make_shared<bench::RawMembersByName>(columns);
    return [r, rawSide, rawPath](std::string&) { rawSide(*r, rawPath); };
  });
  ui::Driver d;
  bench::Turns turns;
  std::vector<double> viewMs;
  for (auto _ : state) {
    turns.time(0, [&] { runExport(d, kind, "ProcessCreateMembersCSV"); });
    const bench::RawProcess::Result r = raw.run();
    turns.add(1, r.ms, r.cpuMs);
    const Clock::time_point start = Clock::now();
    bench::readMembersByName();
    viewMs.push_back(millisecondsSince(start));
  }
  const std::string bytes = fileBytes(program);
  if (bytes.empty() || GLO.COUNT != kMembers) {
    state.SkipWithError("the export wrote less than every member");
    return;
  }
  if (bytes != fileBytes(rawPath)) {
    state.SkipWithError("the raw side wrote other bytes than the export");
    return;
  }
  state.counters["written"] = GLO.COUNT;
  state.counters["bytes"] = double(bytes.size());
  turns.report(state, "export", "raw");
  state.counters["view_ms"] = bench::Turns::median(viewMs);
}

void BM_ExportDataAgainstRaw(benchmark::State& s) {
  exportAgainstRaw(s, CsvKind::Export, "MemberNumber, LastName, FirstName", rawExportData);
}
void BM_MailMergeAgainstRaw(benchmark::State& s) {
  exportAgainstRaw(s, CsvKind::MailMerge,
                   "MemberNumber, LastName, FirstName, SALUTATION, ADDRESS, ADDRESS2, CITY, ZIPCODE, MemberType",
                   rawMailMerge);
}
BENCHMARK(BM_ExportDataAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(21)->UseRealTime();
BENCHMARK(BM_MailMergeAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(21)->UseRealTime();

void BM_ReceiptsCSV(benchmark::State& state) {
  makeData();
  ui::Driver d;
  for (auto _ : state) runExport(d, CsvKind::SubsReceipts, "ProcessSubReceiptsCSV");
  if (GLO.COUNT != kReceipts) state.SkipWithError("the export wrote less than every receipt");
  state.counters["written"] = GLO.COUNT;
}
BENCHMARK(BM_ReceiptsCSV)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The kit's pass over the same records in the same order, writing nothing.
template <class R>
void plainPass(benchmark::State& state, ViewOrder order) {
  makeData();
  ui::Driver d;
  std::int64_t read = 0;
  for (auto _ : state) {
    d.start(
        [&](fiber::Thread& t) {
          auto& f = use<R>(t);
          PassRun pass(t, "PlainPass", f);
          pass.order = order;
          pass.watchWrites = false;
          pass.record = [] { return PassStep::skip(); };
          pass.run();
          read = pass.counts().read;
        },
        "PlainPass");
  }
  state.counters["read"] = double(read);
}

void BM_PlainPassReceipts(benchmark::State& s) { plainPass<SubsRC>(s, {.key = &SubsRC::ReceiptNumberKey}); }
BENCHMARK(BM_PlainPassReceipts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const std::string& lineFile() {
  static std::string path;
  if (!path.empty()) return path;
  makeData();
  path = bench::benchFolder("csvexport") + "/lines.csv";
  std::ofstream out(path, std::ios::binary);
  for (int n = 1; n <= kLines; ++n)
    out << "\"Member " << n << "\",\"member" << n << "@example.nz\"\r\n";
  out << "\"Last Needle\",\"end\"\r\n";
  return path;
}

void BM_ViewerLoad(benchmark::State& state) {
  const std::string& path = lineFile();
  ui::Driver d;
  std::size_t lines = 0;
  for (auto _ : state) {
    std::vector<std::string> got;
    d.start([&](fiber::Thread& t) { LoadTextLines(t, path, got); }, "Load");
    lines = got.size();
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_ViewerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainRead(benchmark::State& state) {
  const std::string& path = lineFile();
  std::size_t lines = 0;
  for (auto _ : state) {
    base::TextReader in;
    in.open(path);
    std::vector<std::string> got;
    std::string line;
    while (in.readLine(line)) got.push_back(line);
    lines = got.size();
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::string> loaded() {
  std::vector<std::string> lines;
  base::TextReader in;
  in.open(lineFile());
  std::string line;
  while (in.readLine(line)) lines.push_back(line);
  return lines;
}

// The window and its list are made outside the timing: the search alone,
// from the first line, as Find does it.
void BM_ViewerSearch(benchmark::State& state) {
  const std::vector<std::string> lines = loaded();
  ui::Driver d;
  int found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    d.start(
        [&](fiber::Thread&) {
          ui::Window w("Search", "Search", ui::WindowKind::Window);
          ui::List& list = w.list("?List", "100L|M@s255@");
          if (!w.open()) return;
          FillTextList(list, lines);
          state.ResumeTiming();
          SearchTextLines(w, list, lines, {.text = "needle"});
          found = list.selected();
          state.PauseTiming();
        },
        "Search");
    state.ResumeTiming();
  }
  state.counters["found at"] = found;
}
BENCHMARK(BM_ViewerSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scan: both sides folded to capitals, line by line.
void BM_PlainSearch(benchmark::State& state) {
  const std::vector<std::string> lines = loaded();
  std::size_t found = 0;
  for (auto _ : state) {
    const std::string needle = base::upper("needle");
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (base::upper(lines[i]).find(needle) != std::string::npos) {
        found = i + 1;
        break;
      }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found at"] = double(found);
}
BENCHMARK(BM_PlainSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
