// Large tax invoices for 10,000 members against a plain pass over the same
// members, side by side in one run: the invoice run itself on the headless
// desktop (its questions answered, the template and Select & Sort as
// doubles, 1000 members a tick, fixed metrics, the pages rendered to text a
// page at a time, InvEmail.csv written) and a PassRun that reads the same
// view, works out each member's invoice figures and writes the same
// InvEmail.csv lines. The figure to watch is the ratio (target: within 5).
//
// Then the same run in turns with a program on SQLite's own API writing the
// same bytes (BM_LargeInvoicesAgainstRaw): the invoices' text as the pages
// render it and the same InvEmail.csv lines, from one statement over the
// members in number order and the member types' fees read once, the list
// synced once and renamed into place as the run's is (the run's only sync).
// Both are compared byte for byte before a time is reported (target: 3).
//
// Then the invoice batch summary in turns with a raw side writing the same
// text, compared byte for byte (BM_BatchSummaryAgainstRaw).
//
// The last benchmark takes the peak memory of one run over 1,000 and over
// 10,000 members, each in a fresh process of its own started from this
// program (a forked child would carry the benchmark's own memory into both
// figures and hide the run's growth).
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "benchdata.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/passrun.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/club.h"
#include "data/control.h"
#include "data/csvfiles.h"
#include "data/letters.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/csvfile.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/driver.h"
#include "subscriptions/register.h"
#include "subscriptions/taxinvoicerules.h"
#include "subscriptions/taxinvoices.h"
#include "benchreport.h"
#include "rawlists.h"
#include "rawprocess.h"
#include "rawsqlite.h"
#include "rawtext.h"
#include "turns.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr int kMembers = 10000;

template <class R>
void addOne(const std::function<void(R&)>& fill) {
  db::File<R> f;
  db::create(f);
  db::open(f);
  db::clear(f);
  fill(f);
  db::add(f);
  db::close(f);
}

// The data folder in hand filled: `members` members, the member types and
// their fees, the club and the invoice template.
void fillFolder(int members) {
  bench::makeMembers(members, [](Members2& m, const bench::SampleMember& s) {
    m.ZIPCODE = "4001";
    if (s.memberId % 3 == 0) m.ADDRESS2 = "RD 2";
    if (s.memberId % 4 == 0) m.EmailAddress = "member@example.org";
  });
  db::File<MTypes> TYP;
  db::create(TYP);
  db::open(TYP);
  for (char type = 'A'; type <= 'F'; ++type) {
    db::clear(TYP);
    TYP.MemberType = std::string(1, type);
    TYP.SUBSCRIPTIONFEE = base::Decimal(50 + 10 * (type - 'A'));
    db::add(TYP);
  }
  db::close(TYP);
  addOne<ClubData>([](ClubData& c) {
    c.RecordNumber = base::Decimal(1);
    c.POSTALADD1 = "PO Box 12";
    c.POSTTOWN = "Tessmere";
    c.GST = "123-456-789";
  });
  addOne<Letters>([](Letters& l) {
    l.LetterType = "Subscription";
    l.LetterBody = "<p>Annual subscription for the year <b>2027/28</b>, due on 1 April.</p><p>Thank you.</p>";
  });
}

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("taxinvoices");
  InstallRuntimeHooks();
  fillFolder(kMembers);
}

// The data folder of `members` members: the benchmark's own for kMembers,
// one inside it, filled once, for another count.
void useMembers(int members) {
  makeData();
  const std::string& root = bench::benchFolder("taxinvoices");
  db::releaseIdleConnections();
  if (members == kMembers) {
    db::setDataFolder(root);
    return;
  }
  const std::string dir = root + "/m" + std::to_string(members);
  const bool made = std::filesystem::exists(dir);
  std::filesystem::create_directories(dir);
  db::setDataFolder(dir);
  if (!made) fillFolder(members);
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The last N members by number are chosen in Select & Sort.
int chosen = kMembers;

void PickTemplate(fiber::Thread& t) {
  TakeRequest(t);
  auto& LTR = use<Letters>(t);
  FileUses uses(LTR);
  db::set(LTR);
  db::next(LTR);
  GLO.PrintRunAborted = 0;
  GLO.RunFlag = 0;
  t.CallResponse = RequestCompleted;
}

void Choose(fiber::Thread& t) {
  TakeRequest(t);
  defaults().REPORTKEY = "MBR:MemberKey";
  defaults().REPORTFILTER = "MBR:MemberNumber <= " + std::to_string(chosen);
  t.CallResponse = RequestCompleted;
}

void Nothing(fiber::Thread& t) { TakeRequest(t); }

std::size_t rendered = 0;
int pages = 0;
int pagesWithText = 0;
double renderMs = 0;

// What a run needs besides its data: the procedures, the doubles, the
// metrics and the printer that renders the pages to text.
void prepareRun() {
  registerSubscriptions();
  fiber::registerProcedure("BrowseLetters", PickTemplate);
  fiber::registerProcedure("Win_SelectNSort", Choose);
  // The summary is a run of its own, not part of the invoices' figure.
  fiber::registerProcedure("Rpt_Tax_InvoiceBatchSummary", Nothing);
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  GLO.GST = base::Decimal::fromUnits(150, 1);
  setPrinterOutput([](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    const Clock::time_point start = Clock::now();
    // As a printer takes them: a page at a time, the job never held whole.
    pages = q.size();
    rendered = 0;
    pagesWithText = 0;
    report::renderText(q, [](std::string_view page) {
      rendered += page.size();
      pagesWithText += page.empty() ? 0 : 1;
    });
    renderMs += millisecondsSince(start);
    return true;
  });
}

void setUp() {
  makeData();
  prepareRun();
}

void invoiceRun(ui::Driver& d) {
  for (const char* answer : {"&Default", "&Original", "OK", "OK", "No"}) d.script(answer);
  d.start("Rpt_Tax_InvoicesPlus");
}

// What the run does for each member without its pages: the same view, the
// same figures and the same e-mail list lines.
void plainPass(fiber::Thread& t) {
  auto& MBR = use<Members2>(t);
  auto& TYP = use<MTypes>(t);
  auto& CLB = use<ClubData>(t);
  db::CsvFile<INV> INVF;
  db::remove(INVF);
  db::create(INVF);
  db::open(INVF);
  InvoiceValues v;
  invoiceClubDetails(CLB, v);
  TypeFees fees;
  {
    FileUses types(TYP);
    fees.read(TYP);
  }
  PassRun pass(t, "PlainPass", MBR);
  pass.recordsPerTick = 1000;
  pass.order = {.key = &Members2::MEMBERNUMBERKEY};
  pass.record = [&] {
    const base::Decimal fee = fees.fee(MBR, false);
    v.member(MBR, fee, fees.exempt(MBR));
    fillInvoiceLine(INVF, MBR, v.INVOICENUMBER.str(), v.PRINTDATE, v.SUBSCRIPTIONFEE);
    db::add(INVF);
    return PassStep::skip();
  };
  pass.run();
  db::close(INVF);
}

void BM_LargeInvoicesAgainstAPlainPass(benchmark::State& state) {
  setUp();
  renderMs = 0;
  chosen = kMembers;
  ui::Driver d;
  double invoicesMs = 0, passMs = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    invoiceRun(d);
    invoicesMs += millisecondsSince(start);
    start = Clock::now();
    d.start(plainPass, "Pass");
    passMs += millisecondsSince(start);
  }
  if (pages != kMembers || pagesWithText != pages) state.SkipWithError("not every invoice was printed");
  const double n = double(state.iterations());
  state.counters["pages"] = pages;
  state.counters["text_bytes"] = double(rendered);
  state.counters["invoices_ms"] = invoicesMs / n;
  state.counters["pass_ms"] = passMs / n;
  state.counters["render_ms"] = renderMs / n;
  state.counters["ratio"] = passMs > 0 ? invoicesMs / passMs : 0;
}
BENCHMARK(BM_LargeInvoicesAgainstAPlainPass)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Each member type's fee in cents, and whether it is exempt from GST, read
// once by a raw side.
struct RawFee {
  std::int64_t cents;
  bool exempt;
};
using RawFees = std::map<std::string, RawFee, std::less<>>;
RawFees rawFees() {
  RawFees fees;
  bench::RawFile typ = bench::RawFile::of<MTypes>();
  sqlite3_stmt* st = typ.prepare("SELECT MemberType, SUBSCRIPTIONFEE, SPAREBYTE1 FROM records");
  while (sqlite3_step(st) == SQLITE_ROW)
    fees.emplace(std::string(bench::columnText(st, 0)), RawFee{sqlite3_column_int64(st, 1), sqlite3_column_int(st, 2) == 3});
  return fees;
}

// The large invoices and their e-mail list written straight from SQLite's
// rows, as a program without the record layer and the report engine would
// write them: the page's fixed lines as they stand, the member's number,
// name, address, fee and GST at their places, a page a member whose type
// has a fee, in member number order.
class RawInvoices {
 public:
  RawInvoices() : mbr_(bench::RawFile::of<Members2>()), fees_(rawFees()) {
    // The template's paragraphs, a line each, their tags left out.
    bench::RawFile ltr = bench::RawFile::of<Letters>();
    sqlite3_stmt* st = ltr.prepare("SELECT LetterBody FROM records WHERE LetterType = 'Subscription'");
    if (sqlite3_step(st) == SQLITE_ROW) {
      std::string paragraph;
      bool inTag = false;
      std::string_view body = bench::columnText(st, 0);
      for (std::size_t i = 0; i < body.size(); ++i) {
        if (body.compare(i, 4, "</p>") == 0) {
          body_.push_back(paragraph);
          paragraph.clear();
        }
        if (body[i] == '<') inTag = true;
        else if (body[i] == '>') inTag = false;
        else if (!inTag) paragraph += body[i];
      }
    }
    bench::RawFile clb = bench::RawFile::of<ClubData>();
    st = clb.prepare("SELECT POSTALADD1, POSTALADD2, POSTTOWN, ZIPCODE, GST FROM records");
    if (sqlite3_step(st) == SQLITE_ROW) {
      postal1_ = trimmed(bench::columnText(st, 0));
      postal2_ = trimmed(bench::columnText(st, 1));
      town_ = trimmed(std::string(trimmed(bench::columnText(st, 2))) + " " + std::string(trimmed(bench::columnText(st, 3))));
      if (postal2_.empty()) postal2_ = std::move(town_), town_.clear();
      gstLine_ = "GST Number: " + std::string(trimmed(bench::columnText(st, 4)));  // the whole number
    }
    members_ = mbr_.prepare("SELECT MemberNumber, MemberType, FirstName, LastName, AltAddressName, ADDRESS, ADDRESS2, "
                            "CITY, STATECODE, ZIPCODE, EmailAddress FROM records WHERE " +
                            bench::keyCondition<Members2>(Members2::MEMBERNUMBERKEY) +
                            " AND MemberNumber <= ?1 ORDER BY MemberNumber");
  }

  void write(std::string& out, const std::string& csvPath, int upTo, base::Date date) {
    out.clear();
    out.reserve(40 << 20);
    char when[16];
    std::snprintf(when, sizeof when, "%02d/%02d/%04d", base::dayOf(date), base::monthOf(date), base::yearOf(date));
    // Made beside its place, synced and renamed into it, as the run puts its
    // list in place: the same one sync on both sides.
    const std::string making = csvPath + "-making";
    std::FILE* csv = std::fopen(making.c_str(), "wb");
    std::string name, line3, csvLine;
    int page = 0;
    sqlite3_bind_int(members_, 1, upTo);
    while (sqlite3_step(members_) == SQLITE_ROW) {
      const std::string_view type = trimmed(text(1));
      const auto fee = fees_.find(std::string(type));
      if (fee == fees_.end() || fee->second.cents == 0) continue;  // a zero total is not printed
      ++page;
      const std::int64_t total = fee->second.cents;
      const std::int64_t gst = fee->second.exempt ? 0 : (total * 3 * 2 + 23) / 46;  // 3/23 of it, to the cent
      const int number = sqlite3_column_int(members_, 0);
      char invoice[16], numberText[16], pageText[16];
      std::snprintf(invoice, sizeof invoice, "100%d", number);
      std::snprintf(numberText, sizeof numberText, "%04d", number);  // past 9999 whole
      std::snprintf(pageText, sizeof pageText, "%05d", page);
      const std::string_view alt = trimmed(text(4));
      if (!alt.empty()) {
        name.assign(cutChars(alt, 45));
      } else {
        name.assign(firstChar(text(2))).append(". ").append(trimmed(text(3)));
        name.assign(trimmed(cutChars(name, 45)));
      }
      const std::string_view line1 = trimmed(cutChars(trimmed(text(5)), 30));
      std::string_view line2 = trimmed(cutChars(trimmed(text(6)), 30));
      const std::string_view state = trimmed(text(8));
      line3.assign(trimmed(text(7))).append(state.empty() ? " " : ", ").append(padChars(state, 3)).append(" ").append(trimmed(text(9)));
      line3.assign(trimmed(cutChars(line3, 30)));
      std::string_view line3v = line3;
      if (line2.empty()) line2 = line3v, line3v = {};
      const std::string_view email = trimmed(text(10));
      const std::string_view net = amount(0, total - gst), tax = amount(1, gst), sum = amount(2, total);

      line(out, page, "header", 433, 354, "box 5276x748");
      line(out, page, "header", 551, 394, "");
      line(out, page, "header", 551, 567, postal1_);
      line(out, page, "header", 551, 740, postal2_);
      line(out, page, "header", 551, 913, town_);
      line(out, page, "header", 5866, 354, "box 1850x945");
      line(out, page, "header", 5866, 394, "TAX INVOICE");
      line(out, page, "header", 5866, 669, invoice);
      line(out, page, "header", 5866, 866, "");
      line(out, page, "header", 5866, 1063, "Page 1 of 1");
      line(out, page, "header", 5866, 1614, "DATE");
      line(out, page, "header", 6732, 1614, when);
      line(out, page, "header", 5866, 1850, "Member No.");
      line(out, page, "header", 7087, 1850, numberText);
      line(out, page, "header", 433, 1614, "box 5276x866");
      line(out, page, "header", 551, 1654, name);
      line(out, page, "header", 551, 1850, line1);
      line(out, page, "header", 551, 2047, line2);
      line(out, page, "header", 551, 2244, line3v);
      line(out, page, "detail", 433, 2559, "box 7283x5630");
      line(out, page, "detail", 6535, 2598, "Amount");
      line(out, page, "detail", 118, 2795, "<");
      line(out, page, "detail", 6535, 2835, net);
      for (std::size_t i = 0; i < body_.size(); ++i) line(out, page, "detail", 551, 2835 + 292 * int(i), body_[i]);
      line(out, page, "detail", 433, 8976, "box 2087x315");
      line(out, page, "detail", 512, 9055, gstLine_);
      line(out, page, "detail", 5433, 8583, "box 2283x709");
      line(out, page, "detail", 5512, 8622, "Sub Total");
      line(out, page, "detail", 6535, 8622, net);
      line(out, page, "detail", 5512, 8858, "GST");
      line(out, page, "detail", 6535, 8858, tax);
      line(out, page, "detail", 5512, 9094, "Total Incl GST");
      line(out, page, "detail", 6535, 9094, sum);
      line(out, page, "footer", 157, 9449, "cut >");
      line(out, page, "footer", 551, 9528, "line 7480x0 dashed");
      line(out, page, "footer", 551, 9646, "Please detach this portion and return it with your payment.");
      line(out, page, "footer", 6929, 9646, pageText);
      line(out, page, "footer", 433, 9921, "");
      line(out, page, "footer", 433, 10118, postal1_);
      line(out, page, "footer", 433, 10315, postal2_);
      line(out, page, "footer", 433, 10512, town_);
      line(out, page, "footer", 433, 10866, "$ __________________");
      line(out, page, "footer", 433, 11063, "Please write the amount paid");
      line(out, page, "footer", 4331, 9921, "Tax invoice");
      line(out, page, "footer", 5315, 9921, invoice);
      line(out, page, "footer", 6299, 9921, "$");
      line(out, page, "footer", 6457, 9921, sum);
      line(out, page, "footer", 4331, 10118, cutChars(type, 15));
      line(out, page, "footer", 5906, 10118, numberText);
      line(out, page, "footer", 4331, 10355, name);
      line(out, page, "footer", 4331, 10551, line1);
      line(out, page, "footer", 4331, 10748, line2);
      line(out, page, "footer", 4331, 10945, line3v);
      line(out, page, "footer", 4331, 11142, cutChars(email, 60));

      // The e-mail list's line.
      csvLine.clear();
      field(csvLine, std::to_string(number));
      field(csvLine, cutChars(type, 15));
      field(csvLine, trimmed(cutChars(std::string(trimmed(text(2))) + " " + std::string(trimmed(text(3))), 50)));
      field(csvLine, cutChars(email, 81));
      field(csvLine, invoice);
      field(csvLine, when);
      char cents[32];
      csvLine.append(cents, std::size_t(std::snprintf(cents, sizeof cents, "%lld.%02lld", (long long)(total / 100), (long long)(total % 100))));
      csvLine += "\r\n";
      std::fwrite(csvLine.data(), 1, csvLine.size(), csv);
    }
    sqlite3_reset(members_);
    std::fflush(csv);
    ::fsync(fileno(csv));
    std::fclose(csv);
    std::rename(making.c_str(), csvPath.c_str());
  }

 private:
  std::string_view text(int col) const { return bench::columnText(members_, col); }
  static std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  // The first n characters (not bytes) of s.
  static std::string_view cutChars(std::string_view s, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t chars = 0; at < s.size() && chars < n; ++chars)
      do ++at; while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80);
    return s.substr(0, at);
  }
  static std::string_view firstChar(std::string_view s) { return cutChars(s, 1); }
  static std::string padChars(std::string_view s, std::size_t n) {
    std::string out(cutChars(s, n));
    std::size_t chars = 0;
    for (unsigned char c : out) chars += (c & 0xC0) != 0x80;
    out.append(n - chars, ' ');
    return out;
  }
  // "@N10.2-": ten places, the sign's place blank after it.
  std::string_view amount(int slot, std::int64_t cents) {
    char* buf = amounts_[slot];
    const int n = std::snprintf(buf, sizeof amounts_[slot], "%6lld.%02lld ", (long long)(cents / 100), (long long)(cents % 100));
    return std::string_view(buf, std::size_t(n));
  }
  static void field(std::string& out, std::string_view value) {
    if (value.find_first_of(",\"\r\n") != std::string_view::npos) {
      out += '"';
      for (char c : value) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    } else {
      out += value;
    }
    out += ',';
  }
  static void line(std::string& out, int page, std::string_view band, int x, int y, std::string_view what) {
    char buf[48];
    out.append(buf, std::size_t(std::snprintf(buf, sizeof buf, "%d ", page)));
    out += band;
    out.append(buf, std::size_t(std::snprintf(buf, sizeof buf, " %d %d ", x, y)));
    out += what;
    out += '\n';
  }

  bench::RawFile mbr_;
  sqlite3_stmt* members_ = nullptr;
  RawFees fees_;
  std::string postal1_, postal2_, town_, gstLine_;
  std::vector<std::string> body_;
  char amounts_[3][32];
};

// The raw program's e-mail list, beside the run's.
std::string rawList() { return db::findInFolder("InvEmailRaw.csv"); }

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where two texts first part: the line of each there.
std::string whereTheyPart(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t from = at == 0 ? 0 : a.rfind('\n', at - 1) + 1;
  auto lineOf = [from](const std::string& s) { return from < s.size() ? s.substr(from, s.find('\n', from) - from) : ""; };
  return "\"" + lineOf(a) + "\" / \"" + lineOf(b) + "\"";
}

// The invoice run, its pages rendered as text, in turns with the raw
// program above: the texts and the e-mail lists must be the same, byte for
// byte. "ratio" is the median run over the median raw program.
void BM_LargeInvoicesAgainstRaw(benchmark::State& state) {
  setUp();
  const int members = int(state.range(0));
  useMembers(members);
  chosen = members;
  base::Clock::set(base::makeDate(12, 15, 2026), 3780001);
  const base::Date date = invoiceDate();
  bench::RawProcess raw(bench::rawSide<RawInvoices>([date](RawInvoices& r, std::string& out) {
    r.write(out, rawList(), chosen, date);
  }));
  ui::Driver d;
  bench::Turns turns;
  std::string text, written;
  static std::string why;
  for (auto _ : state) {
    // As a printer takes them, a page at a time, into a text kept from run
    // to run as the raw side's is: neither side's figure is the kernel
    // handing it fresh memory.
    setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
      report::renderText(q, [&](std::string_view page) { text += page; });
      return true;
    });
    text.clear();
    turns.time(0, [&] { invoiceRun(d); });
    setPrinterOutput(nullptr);
    bench::RawProcess::Result r = raw.run();
    turns.add(1, r.ms, r.cpuMs);
    written = std::move(r.out);
    if (text.empty() || text != written) {
      why = "the texts part at " + whereTheyPart(text, written);
      state.SkipWithError(why.c_str());
      break;
    }
    const std::string list = fileText(db::findInFolder("InvEmail.csv")), rawLines = fileText(rawList());
    if (list.empty() || list != rawLines) {
      why = "the e-mail lists part at " + whereTheyPart(list, rawLines);
      state.SkipWithError(why.c_str());
      break;
    }
  }
  base::Clock::reset();
  std::remove(rawList().c_str());
  chosen = kMembers;
  useMembers(kMembers);
  turns.report(state, "invoices", "raw");
  state.counters["text_bytes"] = double(written.size());
}
BENCHMARK(BM_LargeInvoicesAgainstRaw)->Arg(kMembers)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

// The invoice batch summary over the same 10,000 members, and over 100,000
// in a folder of their own, in number order (the run's checklist, a report
// of its own), laid out and rendered as text, in turns with a program on
// SQLite's own API that writes the same text: one statement over the
// members in number order, the types' fees read once, the page frame's
// texts at their places, for each member its name, e-mail mark, number,
// type, status, invoice number, amount and comment at theirs in the detail
// band (a new page when the band would run into the footer), and the batch
// totals with the GST content at the end. The texts are compared byte for
// byte before a time counts; "ratio" is the median summary over the median
// raw side. The sample data is ASCII and fits its columns, so no name
// wraps in its box.
class RawSummary {
 public:
  RawSummary() : mbr_(bench::RawFile::of<Members2>()), fees_(rawFees()) {
    members_ = mbr_.prepare("SELECT MemberNumber, LastName, FirstName, SALUTATION, AltAddressName, EmailAddress, "
                            "MemberType, Active FROM records WHERE " +
                            bench::keyCondition<Members2>(Members2::MEMBERNUMBERKEY) + " ORDER BY MemberNumber");
    date_ = bench::dateText(base::Clock::today());
    time_ = base::format(base::Clock::now(), base::Picture("@T7"));
    club_ = GLO.ClubName.str();
    sortedBy_ = GLO.REPORTSORTMSG1.str();
    sortStatus_ = GLO.REPORTSORTMSG2.str();
    if (!GLO.GST.value().isZero()) rate_ = GLO.GST.value().round(1).toString() + "%";
  }

  void write(std::string& out) {
    out_ = &out;
    out.clear();
    page_ = 0;
    newPage();
    std::int64_t total = 0, taxed = 0, listed = 0, zeros = 0;
    std::string name;
    char amount[32], number[16], invoice[16];
    while (sqlite3_step(members_) == SQLITE_ROW) {
      room(kBand);
      const int memberNumber = sqlite3_column_int(members_, 0);
      const std::string_view alt = column(4);
      if (!alt.empty()) name.assign(alt);
      else name.assign(column(1)).append(", ").append(column(2)).append(" ").append(column(3));
      while (!name.empty() && name.back() == ' ') name.pop_back();
      const std::string_view type = column(6);
      const auto fee = fees_.find(type);
      const std::int64_t cents = fee == fees_.end() ? 0 : fee->second.cents;
      total += cents;
      if (fee != fees_.end() && !fee->second.exempt) taxed += cents;
      const int y = y_ + 30;
      line("detail", 300, y, name);
      line("detail", 2200, y, column(5).empty() ? "[ ]" : "[X]");
      line("detail", 2700, y, {number, std::size_t(std::snprintf(number, sizeof number, "%04d", memberNumber))});
      line("detail", 3100, y, type);
      line("detail", 4050, y, sqlite3_column_int(members_, 7) == 1 ? "[X]" : "[ ]");
      line("detail", 4400, y, {invoice, std::size_t(std::snprintf(invoice, sizeof invoice, "100%d", memberNumber))});
      line("detail", 5050, y, money(amount, 12, cents));
      line("detail", 5900, y, "box 200x180");
      line("detail", 6300, y, "box 200x180");
      zeros += cents == 0;
      line("detail", 6850, y, cents == 0 ? "Zero-Invoice not printed" : "");
      y_ += kBand;
      ++listed;
    }
    sqlite3_reset(members_);
    // 3/23 of the taxed fees (GST at 15% of the fee before it), to the cent.
    const std::int64_t gst = (taxed * 3 * 2 + 23) / 46;
    room(700);
    line("DETAIL2", 300, y_ + 50, "line 7668x0");
    line("DETAIL2", 300, y_ + 120, count(amount, listed - zeros));
    line("DETAIL2", 900, y_ + 120, "Invoices printed");
    line("DETAIL2", 2500, y_ + 120, "GST Inclusive Batch Total:");
    line("DETAIL2", 4800, y_ + 120, money(amount, 16, total));
    line("DETAIL2", 300, y_ + 360, count(amount, listed));
    line("DETAIL2", 900, y_ + 360, "Members listed");
    line("DETAIL2", 2550, y_ + 360, "GST content @");
    line("DETAIL2", 4250, y_ + 360, rate_);
    line("DETAIL2", 4800, y_ + 360, money(amount, 16, gst));
    line("DETAIL2", 300, y_ + 620, "line 7668x0");
    footer();
  }

 private:
  static constexpr int kTop = 1900, kBand = 260, kFooter = 10633;

  std::string_view column(int col) const {
    std::string_view s = bench::columnText(members_, col);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  // Cents in `width` characters, the thousands grouped, right-aligned, with
  // the sign's place after them.
  static std::string_view money(char (&buf)[32], int width, std::int64_t cents) {
    char digits[32];
    const bool minus = cents < 0;
    std::int64_t units = (minus ? -cents : cents) / 100;
    int n = 0;
    const int places = int((minus ? -cents : cents) % 100);
    digits[n++] = char('0' + places % 10);
    digits[n++] = char('0' + places / 10);
    digits[n++] = '.';
    int group = 0;
    do {
      if (group == 3) digits[n++] = ',', group = 0;
      digits[n++] = char('0' + units % 10);
      units /= 10;
      ++group;
    } while (units > 0);
    int at = 0;
    for (int pad = width - 1 - n; pad > 0; --pad) buf[at++] = ' ';
    while (n > 0) buf[at++] = digits[--n];
    buf[at++] = minus ? '-' : ' ';
    return {buf, std::size_t(at)};
  }
  // A count in six characters, right-aligned: the thousands grouped where
  // that fits.
  static std::string_view count(char (&buf)[32], std::int64_t n) {
    char plain[32];
    const int digits = std::snprintf(plain, sizeof plain, "%lld", (long long)n);
    int at = 0;
    if (digits + (digits - 1) / 3 <= 6) {
      for (int pad = 6 - digits - (digits - 1) / 3; pad > 0; --pad) buf[at++] = ' ';
      for (int i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0) buf[at++] = ',';
        buf[at++] = plain[i];
      }
    } else {
      for (int pad = 6 - digits; pad > 0; --pad) buf[at++] = ' ';
      for (int i = 0; i < digits; ++i) buf[at++] = plain[i];
    }
    return {buf, std::size_t(at)};
  }
  void room(int height) {
    if (y_ + height > kFooter) {
      footer();
      newPage();
    }
  }
  void newPage() {
    ++page_;
    line("header", 300, 400, "Report Created:");
    line("header", 1650, 400, date_);
    line("header", 2700, 400, time_);
    line("header", 300, 660, club_);
    line("header", 300, 960, "Invoice Batch Summary");
    static constexpr struct {
      int x, y;
      const char* text;
    } kHeadings[] = {{300, 1580, "Name"},      {2100, 1580, "Email Y/N"}, {2700, 1580, "M/No."},
                     {3100, 1580, "Type"},     {3950, 1580, "Status"},    {4400, 1580, "Inv. No."},
                     {5050, 1400, "Inv total"}, {5050, 1580, "gst inclu"}, {5850, 1580, "Paid"},
                     {6200, 1400, "Receipt"},  {6200, 1580, "Processed"}, {6850, 1580, "Comment"}};
    for (const auto& h : kHeadings) line("header", h.x, h.y, h.text);
    line("header", 300, 1800, "line 7668x0");
    y_ = kTop;
  }
  void footer() {
    line("footer", 300, kFooter, "line 7668x0");
    line("footer", 300, kFooter + 100, "Matched sort by:");
    line("footer", 1350, kFooter + 100, sortedBy_);
    line("footer", 300, kFooter + 320, "Sort status:");
    line("footer", 1350, kFooter + 320, sortStatus_);
    char buf[32];
    line("footer", 6468, kFooter + 100, {buf, std::size_t(std::snprintf(buf, sizeof buf, "Page %4d", page_))});
  }
  void line(std::string_view band, int x, int y, std::string_view text) {
    std::string& out = *out_;
    bench::appendNumber(out, page_);
    out += ' ';
    out += band;
    out += ' ';
    bench::appendNumber(out, x);
    out += ' ';
    bench::appendNumber(out, y);
    out += ' ';
    out += text;
    out += '\n';
  }

  bench::RawFile mbr_;
  sqlite3_stmt* members_ = nullptr;
  RawFees fees_;
  std::string date_, time_, club_, sortedBy_, sortStatus_, rate_;
  std::string* out_ = nullptr;
  int page_ = 0, y_ = 0;
};

void BM_BatchSummaryAgainstRaw(benchmark::State& state) {
  setUp();
  const int members = int(state.range(0));
  useMembers(members);
  fiber::registerProcedure("Rpt_Tax_InvoiceBatchSummary", Rpt_Tax_InvoiceBatchSummary);
  defaults().REPORTKEY = "MBR:MemberKey";
  defaults().REPORTFILTER = "";
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  base::Clock::set(base::makeDate(3, 15, 2027), 3780001);
  GLO.ClubName = "Tessmere Bowling Club";
  GLO.REPORTSORTMSG1 = "Member number";
  GLO.REPORTSORTMSG2 = "All members";
  int pages = 0;
  std::string text;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    pages = q.size();
    text.clear();
    report::renderText(q, [&](std::string_view page) { text += page; });
    return true;
  });
  bench::RawProcess raw(bench::rawSide<RawSummary>([](RawSummary& r, std::string& out) { r.write(out); }));
  ui::Driver d;
  bench::Turns turns;
  std::string rawText;
  for (auto _ : state) {
    turns.time(0, [&] {
      d.start(Rpt_Tax_InvoiceBatchSummary, "Report");
      d.dialog("Bench");
    });
    bench::RawProcess::Result r = raw.run();
    turns.add(1, r.ms, r.cpuMs);
    rawText = std::move(r.out);
    if (text.empty() || text != rawText) {
      static std::string why;
      why = text.empty() ? "nothing was printed" : bench::firstDifference(text, rawText);
      state.SkipWithError(why.c_str());
      break;
    }
  }
  setPrinterOutput(nullptr);
  setReportMetrics(nullptr);
  base::Clock::reset();
  fiber::registerProcedure("Rpt_Tax_InvoiceBatchSummary", Nothing);
  useMembers(kMembers);
  turns.report(state, "summary", "raw");
  state.counters["pages"] = pages;
  state.counters["text_bytes"] = double(text.size());
}
BENCHMARK(BM_BatchSummaryAgainstRaw)->Arg(kMembers)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

// The peak resident memory (kB) of a fresh process running one invoice run
// over `members` members of the benchmark's data folder.
constexpr const char* kChildRun = "QV_BENCH_INVOICE_RUN";

long peakOfOneRun(int members) {
  const pid_t child = fork();
  if (child == 0) {
    ::setenv(kChildRun, (std::to_string(members) + ":" + bench::benchFolder("taxinvoices")).c_str(), 1);
    ::execl("/proc/self/exe", "bench_taxinvoices", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// The child's side: "<members>:<folder>". It leaves the folder as it found it.
int childRun(const std::string& what) {
  const std::size_t colon = what.find(':');
  if (colon == std::string::npos) return 2;
  chosen = std::stoi(what.substr(0, colon));
  db::setDataFolder(what.substr(colon + 1));
  InstallRuntimeHooks();
  prepareRun();
  {
    ui::Driver d;
    invoiceRun(d);
  }
  db::releaseIdleConnections();
  return pages == chosen && pagesWithText == pages ? 0 : 1;
}

void BM_PeakMemoryAtOneAndTenThousand(benchmark::State& state) {
  setUp();
  long small = 0, large = 0;
  for (auto _ : state) {
    small = peakOfOneRun(1000);
    large = peakOfOneRun(kMembers);
  }
  if (small <= 0 || large <= 0) state.SkipWithError("a run did not print every invoice");
  state.counters["peak_kB_1000"] = double(small);
  state.counters["peak_kB_10000"] = double(large);
  state.counters["ratio"] = small > 0 ? double(large) / double(small) : 0;
}
BENCHMARK(BM_PeakMemoryAtOneAndTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (const char* what = std::getenv(kChildRun)) return childRun(what);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
