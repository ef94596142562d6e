#include "reports/members/layoutparts.h"

#include <iterator>

#include "common/globals.h"
#include "common/reportrun.h"
#include "reports/members/composers.h"

namespace qv::memberreports {

using namespace report;

namespace {

constexpr int kHeadingY = 650;
constexpr int kHeadingGap = 50;  // between one heading's room and the next heading
const Font kHeadingFont{.size = 8, .bold = true};

}  // namespace

int pageHeader(PageFrame& f, Band& head, const std::string& title,
               std::initializer_list<std::pair<int, const char*>> headings) {
  f.created(head);
  f.clubName(head, {3400, 0, f.width() - 3400, 200});
  // The title has the line under the club's name to itself.
  if (!title.empty()) f.title(head, {kTitleAt.x, kTitleAt.y, f.width() - kTitleAt.x, kTitleAt.h}, title, kTitleFont);
  memberreports::headings(head, kHeadingY, headings, f.width());
  f.rule(head, 880);
  return 950;
}

void headings(Band& head, int y, std::initializer_list<std::pair<int, const char*>> list, int right) {
  // Each heading has the room up to the next one; the last up to the rule's
  // end.
  for (auto it = list.begin(); it != list.end(); ++it) {
    const int end = std::next(it) != list.end() ? std::next(it)->first - kHeadingGap : right;
    head.add(fixedText({it->first, y, end - it->first, 200}, it->second).withFont(kHeadingFont));
  }
}

void boundHeading(Band& head, int x, Source text, const char* picture) {
  head.add(textField({x, kHeadingY, 1500, 200}, std::move(text), picture).withFont(kHeadingFont));
}

Band& selectionFooter(PageFrame& f) { return f.selectionFooter(); }

void fixedFooter(PageFrame& f, const std::string& text) {
  Band& foot = f.footer(350);
  // The text has the line up to the page number.
  foot.add(fixedText({0, 100, f.width() - 1350, 200}, text).withFont({.size = 8, .color = kGrey}));
  f.pageNumber(foot, {f.width() - 1300, 100, 1300, 200});
}

Source activeBox(const Members2& m) {
  return compute([&m] { return static_cast<std::int64_t>(flagBox(m.Active)); });
}

void categoriesColumn(Band& band, Rect at, Source marks, const char* picture) {
  // Marks rather than words: they keep to their line down to 6 points.
  band.add(textField(at, std::move(marks), picture).shrinks(6));
}

void underline(PageFrame& f, Band& band, int y) {
  Control rule = lineControl({0, y, f.width(), 0});
  rule.color = kLightGrey;
  band.add(rule);
}

Band& listHeader(PageFrame& f, const std::string& title, std::initializer_list<std::pair<int, const char*>> headings) {
  Band& head = f.header(1000);
  pageHeader(f, head, title, headings);
  return head;
}

Band& listDetail(PageFrame& f, ReportLayout& l, int height) {
  f.body(1450);
  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, height});
  d.font = Font{.size = 8};
  // A long name, type or address goes on over further lines of its column.
  d.fit = Fit::Wrap;
  return d;
}

void grandTotal(PageFrame& f, ReportLayout& l, ReportRun& run, bool withRule) {
  Band& total = l.addBand("DETAIL2", BandKind::Detail, {0, 0, 0, 400});
  if (withRule) underline(f, total, 50);
  total.add(textField({0, 150, 4500, 200}, bound(run.GRANDTOTALSTRING), "@s70"));
}

}  // namespace qv::memberreports
