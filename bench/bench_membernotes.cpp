// The members' notes report over 10,000 members, a quarter of them with
// notes (some of two paragraphs) and a tenth with honours, every member
// picked, in name order: to text in turns with a program on SQLite's own
// API that writes the very same text, page by page, byte for byte, the
// notes wrapped at words (checked before a time counts). "ratio" is the
// median of the report's times over the raw program's (target: 2).
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "benchdata.h"
#include "rawlists.h"
#include "rawprocess.h"
#include "turns.h"
#include "rawsqlite.h"
#include "common/runtime_setup.h"
#include "data/members.h"
#include "reports/members/listings.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("membernotes");
  InstallRuntimeHooks();
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    m.EmailAddress = "member" + std::to_string(s.memberId) + "@example.nz";
    if (s.memberId % 4 == 0)
      m.Notes = std::string("Joined through the open day; helps with the greens on Saturdays and drives the bus to "
                            "away games when the regular driver is not available.") +
                (s.memberId % 12 == 0 ? "\nPrefers to be called after six." : "");
    if (s.memberId % 10 == 0) m.HONOURSAWARDS = "Club champion 2019, pairs runner-up 2021.";
  });
}

// The notes report's text: the members with notes or honours, in name
// order; a member's line with the notes under it, wrapped at words in 8
// point (a character 0.55 of that wide), then the honours under a light
// rule in a band of their own, and a rule; each band on a new page when it
// would run into the footer.
class RawNotes : bench::RawListText {
 public:
  RawNotes() : RawListText("Members Notes Report ", {}, {}, "Excludes members without any notes at all.") {
    st_ = mbr_.prepare("SELECT LastName, FirstName, MIDDLENAME, SALUTATION, DateJoin, MemberType, MemberNumber, Active, "
                       "Notes, HONOURSAWARDS FROM records WHERE " + bench::keyCondition<Members2>(Members2::NameKey) +
                       " AND (Notes <> '' OR HONOURSAWARDS <> '')"
                       " ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos");
  }

  std::string run() {
    begin();
    auto text = [&](int col) { return bench::columnText(st_, col); };
    while (sqlite3_step(st_) == SQLITE_ROW) {
      wrap(text(8));
      room(std::max(450, 230 + std::max(200, kLine * int(lines_.size()))));
      name_.assign(trimmed(text(0)));
      name_ += ", ";
      name_ += trimmed(text(1));
      name_ += ' ';
      name_ += trimmed(text(2));
      name_ += ' ';
      name_ += text(3);
      line("detail", 500, y_, held(name_, 55));
      line("detail", 3500, y_, bench::dateText(sqlite3_column_int(st_, 4)));
      line("detail", 4350, y_, bench::cut(text(5), 15));
      line("detail", 5450, y_, memberNumber(sqlite3_column_int(st_, 6)));
      line("detail", 6800, y_, "Status:");
      line("detail", 7450, y_ + 20, box(sqlite3_column_int(st_, 7) == 1));
      y_ += memo("detail", 230, 450);
      wrap(text(9));
      room(std::max(320, 60 + std::max(200, kLine * int(lines_.size()))));
      line("honours", 500, y_ + 20, "line 7268x0");
      y_ += memo("honours", 60, 320);
      room(100);
      line("rule", 500, y_ + 40, "line 7268x0");
      y_ += 100;
    }
    sqlite3_reset(st_);
    return finish();
  }

 private:
  static constexpr int kWidth = 7268, kLine = 133;  // 8 point: 1.2 of the size a line

  static int width(std::size_t chars) { return int(std::lround(double(chars) * (8 * 1000.0 / 72.0) * 0.55)); }

  // The memo's lines in lines_: blanks and words in turn, a word going to a
  // new line when it would pass the width, the blanks at a wrap dropped and
  // those at a line's end taken off; a new line at each line break.
  void wrap(std::string_view memo) {
    while (!memo.empty() && (memo.back() == ' ' || memo.back() == '\n' || memo.back() == '\r')) memo.remove_suffix(1);
    lines_.clear();
    lines_.emplace_back();
    int x = 0;
    bool wrapped = false;
    auto endLine = [&] {
      std::string& l = lines_.back();
      while (!l.empty() && l.back() == ' ') l.pop_back();
      lines_.emplace_back();
      x = 0;
    };
    std::size_t i = 0;
    while (i < memo.size()) {
      const char c = memo[i];
      if (c == '\r') {
        ++i;
        continue;
      }
      if (c == '\n') {
        endLine();
        wrapped = false;
        ++i;
        continue;
      }
      const bool blank = c == ' ';
      std::size_t j = i;
      while (j < memo.size() && memo[j] != '\n' && memo[j] != '\r' && (memo[j] == ' ') == blank) ++j;
      const std::string_view piece = memo.substr(i, j - i);
      const int w = width(piece.size());
      i = j;
      if (blank && lines_.back().empty() && wrapped) continue;
      if (!blank && x + w > kWidth && !lines_.back().empty()) {
        endLine();
        wrapped = true;
      }
      lines_.back() += piece;
      x += w;
    }
    std::string& last = lines_.back();
    while (!last.empty() && last.back() == ' ') last.pop_back();
  }
  // Writes the wrapped lines at `top` in the band at y_; the band's depth,
  // grown past `height` by lines that run past the memo's box.
  int memo(std::string_view band, int top, int height) {
    int y = y_ + top;
    for (const std::string& l : lines_) {
      if (!l.empty()) line(band, 500, y, l);
      y += kLine;
    }
    return std::max(height, top + std::max(200, kLine * int(lines_.size())));
  }

  sqlite3_stmt* st_ = nullptr;
  std::string name_;
  std::vector<std::string> lines_;
};

void BM_MemberNotesOverRaw(benchmark::State& state) {
  makeData();
  bench::listOverRaw<RawNotes>(
      state, [](fiber::Thread& t) { Rpt_MemberNotes(t); }, "MBR:NameKey", "", "Member name", "All members");
}
BENCHMARK(BM_MemberNotesOverRaw)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
