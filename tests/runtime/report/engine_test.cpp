#include <gtest/gtest.h>

#include <cstdlib>

#include <QTextDocument>

#include "report_test_util.h"
#include "runtime/report/engine.h"
#include "runtime/report/richtext.h"

namespace qv::report::test {
namespace {

const FixedMetrics kFixed;

// A small page: ten 200-high detail lines fit in the body area.
struct ListReport {
  std::string name;
  std::int32_t number = 0;
  std::uint8_t active = 0;
  ReportLayout layout;
  int lines = 0, pageSum = 0, runningCount = 0;

  ListReport() {
    ReportLayout& l = layout;
    l.pageWidth = 4000;
    l.pageHeight = 3000;
    l.body = {250, 650, 3500, 2000};
    lines = l.addTotal(Total::count());
    pageSum = l.addTotal(Total::sum(bound(number), TotalReset::Page));
    runningCount = l.addTotal(Total::count());
    l.addBand("header", BandKind::PageHeader, {250, 250, 3500, 400})
        .add(fixedText({0, 0, 2000, 200}, "Members"))
        .add(pageNumberField({3000, 0, 500, 200}, "@pPage <<<#p"));
    l.addBand("detail", BandKind::Detail, {0, 0, 0, 200})
        .add(totalField({0, 0, 300, 200}, lines, "@n3"))
        .add(textField({300, 0, 1700, 200}, bound(name), "@s20"))
        .add(textField({2000, 0, 500, 200}, bound(number), "@N04"))
        .add(checkBox({2600, 0, 150, 150}, bound(active)));
    l.addBand("summary", BandKind::Summary, {0, 0, 0, 400})
        .add(lineControl({0, 50, 3500, 0}).dashedLine())
        .add(totalField({0, 100, 1000, 200}, lines, "@n4"));
    l.addBand("footer", BandKind::PageFooter, {250, 2650, 3500, 250})
        .add(pageNumberField({0, 0, 800, 200}, "@n3"))
        .add(fixedText({800, 0, 300, 200}, "of"))
        .add(pageCountField({1100, 0, 500, 200}, "@n3"))
        .add(totalField({1600, 0, 500, 200}, pageSum, "@n5"))
        .add(totalField({2100, 0, 500, 200}, runningCount, "@n5"));
  }
};

TEST(ReportEngine, PaginatesWithHeadersFootersPageNumbersAndTotals) {
  ListReport rpt;
  Report r(rpt.layout, kFixed);
  for (int i = 1; i <= 25; ++i) {
    rpt.name = "Member " + std::to_string(i);
    rpt.number = i;
    rpt.active = i % 2;
    ASSERT_TRUE(r.print("detail"));
  }
  r.print("summary");
  r.finish();
  ASSERT_EQ(r.pages().size(), 3);
  auto all = drawn(r.pages());

  auto details = ofBand(all, "detail");
  // Four controls per line: the count, the name, the number and the check box.
  ASSERT_EQ(details.size(), 100u);
  EXPECT_EQ(details[0].text, "  1");
  EXPECT_EQ(details[0].y, 650);
  EXPECT_EQ(details[4 * 9 + 1].y, 650 + 9 * 200);  // tenth line at the foot of page 1
  EXPECT_EQ(details[4 * 10 + 1].page, 2);          // eleventh starts page 2 at the top
  EXPECT_EQ(details[4 * 10 + 1].y, 650);
  EXPECT_EQ(details[4 * 10 + 2].text, "0011");
  EXPECT_EQ(details[3].text, "[X]");
  EXPECT_EQ(details[7].text, "[ ]");

  auto headers = ofBand(all, "header");
  ASSERT_EQ(headers.size(), 6u);
  EXPECT_EQ(headers[1].text, "Page    1");
  EXPECT_EQ(headers[5].text, "Page    3");

  // Footer: page n of 3, the page's sum of numbers, and the running count.
  auto footers = ofBand(all, "footer");
  ASSERT_EQ(footers.size(), 15u);
  const char* expected[3][5] = {{"  1", "of", "  3", "   55", "   10"},
                                {"  2", "of", "  3", "  155", "   20"},
                                {"  3", "of", "  3", "  115", "   25"}};
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(footers[static_cast<std::size_t>(p * 5 + k)].text, expected[p][k]) << p << k;

  auto summary = ofBand(all, "summary");
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0].text, "line 3500x0 dashed");
  EXPECT_EQ(summary[0].page, 3);
  EXPECT_EQ(summary[0].y, 650 + 5 * 200 + 50);
  EXPECT_EQ(summary[1].text, "  25");
}

TEST(ReportEngine, BandThatNoLongerFitsStartsANewPage) {
  ListReport rpt;
  Report r(rpt.layout, kFixed);
  for (int i = 1; i <= 9; ++i) r.print("detail");
  r.print("summary");  // 9 x 200 + 400 > 2000: on a page of its own
  r.finish();
  ASSERT_EQ(r.pages().size(), 2);
  auto summary = ofBand(drawn(r.pages()), "summary");
  EXPECT_EQ(summary[0].page, 2);
  EXPECT_EQ(summary[0].y, 650 + 50);
}

TEST(ReportEngine, CancelDiscardsThePagesAndIgnoresLaterPrinting) {
  ListReport rpt;
  Report r(rpt.layout, kFixed);
  for (int i = 0; i < 30; ++i) r.print("detail");
  EXPECT_EQ(r.pages().size(), 2);
  r.cancel();
  EXPECT_TRUE(r.cancelled());
  EXPECT_EQ(r.pages().size(), 0);
  EXPECT_FALSE(r.print("detail"));
  r.finish();
  EXPECT_EQ(r.pages().size(), 0);
}

// The pages of a discarded report lend their buffers to the next one: a
// second run must draw exactly what the first drew, with nothing left over.
TEST(ReportEngine, ARunAfterADiscardedOneDrawsTheSame) {
  auto run = [](int lines) {
    ListReport rpt;
    Report r(rpt.layout, kFixed);
    for (int i = 1; i <= lines; ++i) {
      rpt.name = "Member " + std::to_string(i);
      rpt.number = i;
      r.print("detail");
    }
    r.finish();
    return renderText(r.pages());
  };
  const std::string first = run(25);
  EXPECT_NE(run(40), first);  // a longer run, then discarded
  EXPECT_EQ(run(25), first);
}

TEST(ReportEngine, BandTallerThanTheBodyTakesOnePageEachAndLandscapeTurnsThePaper) {
  ReportLayout l;
  l.landscape = true;
  l.body = {500, 500, 7000, 1000};
  l.addBand("tall", BandKind::Detail, {0, 0, 0, 1500}).add(fixedText({0, 0, 1000, 200}, "tall"));
  Report r(l, kFixed);
  for (int i = 0; i < 3; ++i) r.print("tall");
  r.finish();
  EXPECT_EQ(r.pages().size(), 3);
  EXPECT_EQ(r.pages().pageWidth(), 11693);
  EXPECT_EQ(r.pages().pageHeight(), 8268);
}

TEST(ReportEngine, UnknownBandsAndPageBandsAreNotPrintedDirectly) {
  ListReport rpt;
  Report r(rpt.layout, kFixed);
  EXPECT_FALSE(r.print("nosuch"));
  EXPECT_FALSE(r.print("footer"));
  r.finish();
  EXPECT_EQ(r.pages().size(), 0);
}

struct GroupedMember {
  std::string type;
  std::string name;
  base::Decimal fee;
};

TEST(ReportEngine, GroupsBreakOnAFieldWithTheirOwnTotals) {
  std::string type, name;
  base::Decimal fee;
  ReportLayout l;
  l.body = {500, 500, 7000, 10000};
  l.groups.push_back({bound(type), "typeHead", "typeFoot"});
  int qty = l.addTotal(Total::count());  // current line included
  int groupCount = l.addTotal(Total::count(TotalReset::Group, 0));
  int groupSum = l.addTotal(Total::sum(bound(fee), TotalReset::Group, 0));
  int grand = l.addTotal(Total::sum(bound(fee)));
  Total headers = Total::count();
  headers.bands = {"typeHead"};  // counts the groups instead of the lines
  int groups = l.addTotal(headers);
  l.addBand("typeHead", BandKind::GroupHeader, {0, 0, 0, 200}).add(textField({0, 0, 2000, 200}, bound(type)));
  l.addBand("detail", BandKind::Detail, {0, 0, 0, 200})
      .add(totalField({0, 0, 500, 200}, qty, "@N4B"))
      .add(textField({500, 0, 2000, 200}, bound(name)))
      .add(textField({2500, 0, 1000, 200}, bound(fee), "@N_11.2-"));
  l.addBand("typeFoot", BandKind::GroupFooter, {0, 0, 0, 200})
      .add(totalField({500, 0, 500, 200}, groupCount, "@n3"))
      .add(totalField({2500, 0, 1000, 200}, groupSum, "@N_11.2-"));
  l.addBand("summary", BandKind::Summary, {0, 0, 0, 200})
      .add(totalField({500, 0, 500, 200}, groups, "@n3"))
      .add(totalField({2500, 0, 1000, 200}, grand, "@N_11.2-"));

  std::vector<GroupedMember> members = {{"A", "Ames", base::Decimal::fromUnits(1000, 2)},
                                        {"A", "Avon", base::Decimal::fromUnits(2000, 2)},
                                        {"A", "Ayr", base::Decimal::fromUnits(3050, 2)},
                                        {"B", "Bell", base::Decimal::fromUnits(500, 2)},
                                        {"B", "Bond", base::Decimal::fromUnits(-700, 2)},
                                        {"C", "Cole", base::Decimal(0)}};
  Report r(l, kFixed);
  for (const auto& m : members) {
    type = m.type;
    name = m.name;
    fee = m.fee;
    r.print("detail");
  }
  r.print("summary");
  r.finish();

  std::vector<std::string> rows;
  int lastY = -1;
  std::string row;
  for (const auto& d : drawn(r.pages())) {
    if (d.y != lastY && !row.empty()) {
      rows.push_back(row);
      row.clear();
    }
    lastY = d.y;
    row += (row.empty() ? d.band + ":" : "|") + d.text;
  }
  rows.push_back(row);
  std::vector<std::string> expected = {
      "typeHead:A",
      "detail:   1|Ames|     10.00 ",
      "detail:   2|Avon|     20.00 ",
      "detail:   3|Ayr|     30.50 ",
      "typeFoot:  3|     60.50 ",
      "typeHead:B",
      "detail:   4|Bell|      5.00 ",
      "detail:   5|Bond|      7.00-",
      "typeFoot:  2|      2.00-",
      "typeHead:C",
      "detail:   6|Cole|      0.00 ",
      "typeFoot:  1|      0.00 ",
      "summary:  3|     58.50 ",
  };
  EXPECT_EQ(rows, expected);
}

TEST(ReportEngine, LabelsFillTheBodyAcrossThenDown) {
  // A 20 x 28 cm sheet of 6.35 x 3.81 cm labels with 5 mm margins, in
  // inches to the hundredth: body 7870 x 11020, label 2500 x 1500.
  std::string nameLine;
  ReportLayout l;
  Band& label = l.addBand("label", BandKind::Detail, {0, 0, 0, 0});
  label.add(textField({115, 63, 2300, 170}, bound(nameLine), "@s40").named("name"));
  label.add(textField({115, 240, 2300, 170}, bound(nameLine), "@s40").named("line2"));
  label.add(textField({115, 417, 2300, 170}, bound(nameLine), "@s50").named("line3"));
  label.add(textField({115, 604, 2300, 170}, bound(nameLine), "@s50").named("line4"));
  Report r(l, kFixed);

  // Geometry applied at run time, before anything is printed.
  ReportLayout& g = r.layout();
  g.body = {200, 200, 7870, 11020};
  g.band("label")->at.w = 2500;
  g.band("label")->at.h = 1500;
  int fontSize = 11;
  Control* previous = nullptr;
  for (const char* id : {"name", "line2", "line3", "line4"}) {
    Control* c = g.control(id);
    Font f = g.font;
    f.size = fontSize;
    c->font = f;
    if (previous) c->at.y = previous->at.y + fontSize * 16;
    previous = c;
  }

  for (int i = 1; i <= 22; ++i) {
    nameLine = "Member " + std::to_string(i);
    r.print("label");
  }
  r.finish();
  ASSERT_EQ(r.pages().size(), 2);
  auto all = drawn(r.pages());
  ASSERT_EQ(all.size(), 22u * 4);
  for (int i = 0; i < 21; ++i) {
    const Drawn& d = all[static_cast<std::size_t>(i * 4)];
    EXPECT_EQ(d.page, 1);
    EXPECT_EQ(d.x, 200 + (i % 3) * 2500 + 115) << i;
    EXPECT_EQ(d.y, 200 + (i / 3) * 1500 + 63) << i;
  }
  EXPECT_EQ(all[21 * 4].page, 2);
  EXPECT_EQ(all[21 * 4].x, 315);
  EXPECT_EQ(all[21 * 4].y, 263);
  // The lines of one label: 63, 239, 415, 591 with an 11-point font.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(all[static_cast<std::size_t>(k)].y - 200, 63 + k * 176);
  const PageQueue& q = r.pages();
  EXPECT_EQ(q.font(q.page(0).ops[0].font).size, 11) << "the font set at run time";
}

TEST(ReportEngine, MemoTextWrapsAndGrowsItsBand) {
  std::string memo;
  ReportLayout l;
  l.body = {0, 0, 5000, 8000};
  // 13 characters of 10 points fit in 1000 with the fixed metrics.
  l.addBand("detail", BandKind::Detail, {0, 0, 0, 200}).add(memoField({100, 0, 1000, 200}, bound(memo)));
  Report r(l, kFixed);
  memo = "one two three four five six";
  r.print("detail");
  memo = "short";
  r.print("detail");
  memo = "line one\r\nline two";
  r.print("detail");
  r.finish();
  auto all = drawn(r.pages());
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].text, "one two three");
  EXPECT_EQ(all[1].text, "four five six");
  EXPECT_EQ(all[1].y, 167);
  EXPECT_EQ(all[2].text, "short");
  EXPECT_EQ(all[2].y, 334);  // the first band grew to two lines
  EXPECT_EQ(all[3].y, 534);
  EXPECT_EQ(all[4].text, "line two");
}

// A memo prints its text as the wrapping lays it out, whether its text
// stands on one line (printed without a block laid out for it) or not: the
// same lines at the same places and sizes, and the band grown as far (a
// line is 167 high in a box of 100). 13 characters of 10 points fit in 1000.
TEST(ReportEngine, AMemoPrintsItsTextAsTheWrappingLaysItOut) {
  struct Case {
    const char* text;
    int width;
    Align align = Align::Left;
  };
  const Case cases[] = {{"short", 1000},
                        {"thirteen char", 1000},  // fills the box
                        {"fourteen chars", 1000},  // one over: cut between characters
                        {"one two three four", 1000},
                        {"  led by blanks", 1500},
                        {"trailing blanks    ", 1000},
                        {"", 1000},
                        {"   ", 1000},
                        {"tab\there", 1500},
                        {"two\nlines", 1500},
                        {"cr\r\nlf", 1500},
                        {"line\xE2\x80\xA8separator", 2000},
                        {"na\xC3\xAFve \xC3\xBC" "ber caf\xC3\xA9", 1000},
                        {"to the right", 1500, Align::Right},
                        {"x", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" in " + std::to_string(c.width));
    std::string memo = c.text;
    ReportLayout l;
    l.body = {0, 0, 5000, 8000};
    l.addBand("detail", BandKind::Detail, {0, 0, 0, 100})
        .add(memoField({100, 0, c.width, 100}, bound(memo)).aligned(c.align));
    l.addBand("next", BandKind::Detail, {0, 0, 0, 100}).add(fixedText({0, 0, 500, 100}, "next"));
    Report r(l, kFixed);
    r.print("detail");
    r.print("next");
    r.finish();

    PageQueue scratch;
    const auto block = layoutPlainText(c.text, c.width, Font{}, c.align, kFixed, scratch);
    std::vector<std::string> expected, seen;
    for (const RichLine& line : block->lines)
      if (!line.runs.empty())
        expected.push_back(line.plain() + " at " + std::to_string(100 + line.runs.front().x) + "," +
                           std::to_string(line.y) + " " + std::to_string(c.width - line.runs.front().x) + "x" +
                           std::to_string(line.height));
    expected.push_back("next at 0," + std::to_string(std::max(100, block->height())) + " 500x100");
    const PageQueue& q = r.pages();
    ASSERT_EQ(q.size(), 1);
    const PageView page = q.page(0);
    for (const Op& op : page.ops)
      seen.push_back(std::string(q.text(page, op)) + " at " + std::to_string(op.x) + "," + std::to_string(op.y) + " " +
                     std::to_string(op.w) + "x" + std::to_string(op.h));
    EXPECT_EQ(seen, expected);
  }
}

// A text wider than its box that wraps goes on over further lines; what
// stands under it on the band moves down as far, what stands beside it
// stays, and the next band follows the grown one. A text that fits prints
// as it is, as does one that is cut at its box.
TEST(ReportEngine, AWrappingTextPushesWhatStandsUnderItDown) {
  std::string name, town;
  ReportLayout l;
  l.body = {0, 0, 5000, 8000};
  // 13 characters of 10 points fit in 1000 with the fixed metrics, two
  // lines of them take 334.
  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, 420});
  d.fit = Fit::Wrap;
  d.add(textField({0, 0, 1000, 200}, bound(name), "@s40"))
      .add(fixedText({1100, 0, 500, 200}, "beside"))
      .add(textField({0, 200, 1000, 200}, bound(town), "@s40"))
      .add(textField({1100, 200, 1000, 200}, bound(town), "@s40").withFont({.size = 5}))
      .add(lineControl({0, 400, 2000, 0}))
      .add(textField({2200, 0, 300, 200}, bound(name), "@s40").cuts());
  Report r(l, kFixed);
  name = "Featherstone Smythe";
  town = "Ashby";
  r.print("detail");
  name = "Short";
  town = "Bayview Heights Beach";
  r.print("detail");
  r.finish();
  std::vector<std::string> seen;
  for (const auto& t : drawn(r.pages())) seen.push_back(t.text + " " + std::to_string(t.x) + "," + std::to_string(t.y));
  EXPECT_EQ(seen, (std::vector<std::string>{
                      // the name grows the band by 134
                      "Featherstone 0,0", "Smythe 0,167", "beside 1100,0", "Ashby 0,334", "Ashby 1100,334",
                      "line 2000x0 0,534", "Featherstone Smythe 2200,0",
                      // the next band under it; the town grows, beside its smaller twin
                      "Short 0,554", "beside 1100,554", "Bayview 0,754", "Heights Beach 0,921",
                      "Bayview Heights Beach 1100,754", "line 2000x0 0,1088", "Short 2200,554"}));
}

// What stands under a memo that grew moves down with it, as under a
// wrapped text.
TEST(ReportEngine, WhatStandsUnderAGrownMemoMovesDown) {
  std::string memo = "one two three four five six";
  ReportLayout l;
  l.body = {0, 0, 5000, 8000};
  l.addBand("detail", BandKind::Detail, {0, 0, 0, 450})
      .add(memoField({0, 0, 1000, 200}, bound(memo)))
      .add(fixedText({0, 250, 1000, 200}, "under"));
  Report r(l, kFixed);
  r.print("detail");
  r.print("detail");
  r.finish();
  const auto all = drawn(r.pages());
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[2].text, "under");
  EXPECT_EQ(all[2].y, 250 + 134);  // two lines of 167 in a box of 200
  EXPECT_EQ(all[3].y, 450 + 134);  // the next band under the grown one
}

// A shrinking text on a fixed band takes the largest size, half a point at
// a time, at which it fits its box; below its smallest size it wraps there.
TEST(ReportEngine, AShrinkingTextTakesASmallerSizeThenWraps) {
  std::string club;
  ReportLayout l;
  l.body = {0, 1000, 5000, 5000};
  l.addBand("header", BandKind::PageHeader, {0, 0, 5000, 1000})
      .add(textField({0, 0, 1000, 300}, bound(club), "@s60").withFont({.size = 10, .bold = true}).shrinks(6))
      .add(fixedText({0, 600, 1000, 200}, "under"));
  l.addBand("detail", BandKind::Detail, {0, 0, 0, 200}).pageBreakAfter = true;
  Report r(l, kFixed);
  for (const char* name : {"Ashby Bowling", "Ashby Bowling Club", "Ashby and District Bowling Club"}) {
    club = name;
    r.print("detail");
  }
  r.finish();
  ASSERT_EQ(r.pages().size(), 3);
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    const PageView page = r.pages().page(i);
    for (const Op& op : page.ops) {
      const Font& f = r.pages().font(op.font);
      seen.push_back(std::string(r.pages().text(page, op)) + " " + std::to_string(f.size).substr(0, 3) +
                     (f.bold ? " bold " : " ") + std::to_string(op.y));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Ashby Bowling 10. bold 0", "under 10. 600",
                                            "Ashby Bowling Club 7.0 bold 0", "under 10. 600",
                                            "Ashby and District 6.0 bold 0", "Bowling Club 6.0 bold 100",
                                            "under 10. 600"}));
}

// A label line shrinks as a shrinking text does, but below its smallest
// size it stays on its one line and is cut at its box there, marked so;
// the band keeps its height.
TEST(ReportEngine, AShrinkThenCutTextIsCutOnlyAtItsSmallestSize) {
  std::string name;
  ReportLayout l;
  l.body = {0, 0, 5000, 5000};
  l.addBand("label", BandKind::Detail, {0, 0, 2000, 400})
      .add(textField({0, 0, 1000, 160}, bound(name), "@s40").shrinksThenCuts(6))
      .add(fixedText({0, 160, 1000, 160}, "under"));
  Report r(l, kFixed);
  for (const char* n : {"Ashby Bowling", "Ashby Bowling Club", "Ashby and District Bowling Club"}) {
    name = n;
    r.print("label");
  }
  r.finish();
  std::vector<std::string> seen;
  const PageView page = r.pages().page(0);
  for (const Op& op : page.ops)
    seen.push_back(std::string(r.pages().text(page, op)) + " " +
                   std::to_string(r.pages().font(op.font).size).substr(0, 3) + " " + std::to_string(op.x) + "," +
                   std::to_string(op.y) + ((op.flags & Op::CutSmallest) ? " cut" : ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"Ashby Bowling 10. 0,0", "under 10. 0,160", "Ashby Bowling Club 7.0 2000,0",
                                            "under 10. 2000,160", "Ashby and District Bowling Club 6.0 0,400 cut",
                                            "under 10. 0,560"}));
}

// A page footer keeps its place and its depth, but what stands under a
// text that wrapped there moves down as in a body band, so the lines of a
// slip never print over each other.
TEST(ReportEngine, WhatStandsUnderATextWrappedInAPageFooterMovesDown) {
  std::string name = "Featherstone Smythe";
  ReportLayout l;
  l.body = {0, 0, 5000, 6000};
  l.addBand("footer", BandKind::PageFooter, {0, 7000, 5000, 1000})
      .add(textField({0, 0, 1000, 167}, bound(name), "@s40").wraps())
      .add(fixedText({1100, 0, 500, 167}, "beside"))
      .add(fixedText({0, 167, 1000, 167}, "under"));
  l.addBand("detail", BandKind::Detail, {0, 0, 0, 200});
  Report r(l, kFixed);
  r.print("detail");
  r.finish();
  std::vector<std::string> seen;
  for (const auto& t : drawn(r.pages())) seen.push_back(t.text + " " + std::to_string(t.x) + "," + std::to_string(t.y));
  EXPECT_EQ(seen, (std::vector<std::string>{"Featherstone 0,7000", "Smythe 0,7167", "beside 1100,7000",
                                            "under 0,7334"}));
}

std::string paragraphsHtml(int count) {
  std::string plain;
  for (int i = 1; i <= count; ++i)
    plain += "<p style=\"margin-top:0px; margin-bottom:0px\">Paragraph " + std::to_string(i) + " of the letter.</p>";
  QTextDocument doc;
  doc.setDefaultFont(QFont("Arial", 10));
  doc.setHtml(QString::fromStdString(plain));
  return doc.toHtml().toStdString();
}

TEST(ReportEngine, RichTextLetterBodyFlowsAcrossPagesAndIsLaidOutOnce) {
  std::string member, bodyHtml = paragraphsHtml(30);
  std::int32_t sequence = 0;
  ReportLayout l;
  l.body = {750, 1500, 6750, 3000};
  l.addBand("header", BandKind::PageHeader, {750, 500, 6750, 800}).add(textField({0, 0, 3000, 200}, bound(member)));
  Band& letter = l.addBand("letter", BandKind::Detail, {0, 0, 0, 200});
  letter.pageBreakAfter = true;
  letter.add(richTextField({0, 0, 6000, 200}, bound(bodyHtml)));
  letter.add(fixedText({0, 200, 3000, 200}, "Yours sincerely"));
  l.addBand("footer", BandKind::PageFooter, {750, 10000, 6750, 300}).add(textField({6000, 0, 500, 200}, bound(sequence), "@n5"));

  Report r(l, kFixed);
  for (int i = 1; i <= 3; ++i) {
    member = "Member " + std::to_string(i);
    sequence = i;
    r.print("letter");
  }
  r.finish();
  // 17 lines of 167 fit in 3000: each letter takes two pages.
  ASSERT_EQ(r.pages().size(), 6);
  auto all = drawn(r.pages());
  auto headers = ofBand(all, "header");
  auto footers = ofBand(all, "footer");
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(headers[static_cast<std::size_t>(p)].text, "Member " + std::to_string(p / 2 + 1));
    EXPECT_EQ(footers[static_cast<std::size_t>(p)].text, "    " + std::to_string(p / 2 + 1));
  }
  auto body = ofBand(all, "letter");
  ASSERT_EQ(body.size(), 3u * 31);
  EXPECT_EQ(body[0].text, "Paragraph 1 of the letter.");
  EXPECT_EQ(body[0].y, 1500);
  EXPECT_EQ(body[17].text, "Paragraph 18 of the letter.");
  EXPECT_EQ(body[17].page, 2);
  EXPECT_EQ(body[17].y, 1500);
  EXPECT_EQ(body[30].text, "Yours sincerely");
  EXPECT_EQ(body[30].page, 2);
  EXPECT_EQ(body[30].y, 1500 + 13 * 167);
  // The body is one block for every letter.
  int blocks = 0;
  for (int p = 0; p < r.pages().size(); ++p)
    for (const Op& op : r.pages().page(p).ops)
      if (op.kind == OpKind::Block) blocks = std::max(blocks, static_cast<int>(op.a) + 1);
  EXPECT_EQ(blocks, 1);
}

TEST(ReportEngine, ClosingLinesBelowAFlowingTextMoveOnRatherThanRunIntoTheFooter) {
  // 17 lines fit in the body; 34 fill two pages exactly, leaving no room
  // for the closing line.
  std::string bodyHtml = paragraphsHtml(34);
  ReportLayout l;
  l.body = {750, 1500, 6750, 3000};
  Band& letter = l.addBand("letter", BandKind::Detail, {0, 0, 0, 400});
  letter.add(richTextField({0, 0, 6000, 200}, bound(bodyHtml)));
  letter.add(fixedText({0, 200, 3000, 200}, "Yours sincerely"));
  Report r(l, kFixed);
  r.print("letter");
  r.finish();
  ASSERT_EQ(r.pages().size(), 3);
  auto all = drawn(r.pages());
  EXPECT_EQ(all.back().text, "Yours sincerely");
  EXPECT_EQ(all.back().page, 3);
  EXPECT_EQ(all.back().y, 1500);
}

TEST(ReportEngine, ShortRichTextKeepsTheControlsBelowItInPlace) {
  std::string html = paragraphsHtml(1);
  ReportLayout l;
  l.body = {0, 0, 8000, 10000};
  l.addBand("d", BandKind::Detail, {0, 0, 0, 1000})
      .add(richTextField({0, 100, 6000, 500}, bound(html)))
      .add(fixedText({0, 700, 2000, 200}, "below"));
  Report r(l, kFixed);
  r.print("d");
  html = paragraphsHtml(5);  // 5 x 167 = 835: grows the band by 335
  r.print("d");
  r.finish();
  auto all = drawn(r.pages());
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[1].text, "below");
  EXPECT_EQ(all[1].y, 700);
  EXPECT_EQ(all[2].y, 1100);
  EXPECT_EQ(all[6].text, "Paragraph 5 of the letter.");
  EXPECT_EQ(all[7].text, "below");
  EXPECT_EQ(all[7].y, 1000 + 700 + 335);
}

TEST(RichText, KeepsFontsColoursAlignmentAndLineBreaksOfTheEditor) {
  QTextDocument doc;
  doc.setDefaultFont(QFont("Arial", 10));
  doc.setHtml("<p>Plain <b>bold</b> <span style=\"color:#ff0000\">red</span></p>"
              "<p align=\"center\">Middle</p><p>first<br/>second</p>"
              "<p style=\"font-family:'Times New Roman'; font-size:12pt; font-style:italic\">Roman</p>");
  PageQueue q;
  Font base;
  base.face = "Arial";
  base.size = 10;
  auto block = layoutRichText(doc.toHtml().toStdString(), 3000, base, kFixed, q);
  ASSERT_EQ(block->lines.size(), 5u);
  const RichLine& first = block->lines[0];
  ASSERT_EQ(first.runs.size(), 4u);
  EXPECT_EQ(first.runs[0].text, "Plain ");
  EXPECT_EQ(first.runs[1].text, "bold");
  EXPECT_TRUE(q.font(first.runs[1].font).bold);
  EXPECT_FALSE(q.font(first.runs[0].font).bold);
  EXPECT_EQ(first.runs[3].text, "red");
  EXPECT_EQ(q.font(first.runs[3].font).color, rgb(255, 0, 0));
  EXPECT_EQ(first.runs[1].x, kFixed.width(base, "Plain "));
  // Centred: (3000 - 6 characters) / 2.
  EXPECT_EQ(block->lines[1].runs[0].x, (3000 - kFixed.width(base, "Middle")) / 2);
  EXPECT_EQ(block->lines[2].plain(), "first");
  EXPECT_EQ(block->lines[3].plain(), "second");
  const Font& roman = q.font(block->lines[4].runs[0].font);
  EXPECT_EQ(roman.face, "Times New Roman");
  EXPECT_EQ(roman.size, 12);
  EXPECT_TRUE(roman.italic);
  // Paragraphs keep the editor's 12-pixel spacing (125 thousandths).
  EXPECT_EQ(block->lines[4].y, 125 + 4 * kFixed.height(base) + 3 * 125);
  EXPECT_EQ(block->lines[4].height, kFixed.height(roman));
}

TEST(RichText, ACustomFontForTheWholeReportReachesTheLetterBody) {
  QTextDocument doc;
  doc.setDefaultFont(QFont("Arial", 10));
  doc.setHtml("<p>Dear <b>member</b>, <span style=\"font-weight:400\">plain</span></p>");
  std::string html = doc.toHtml().toStdString();
  ReportLayout l;
  l.body = {0, 0, 8000, 10000};
  l.addBand("header", BandKind::PageHeader, {0, 0, 8000, 500}).add(fixedText({0, 0, 2000, 200}, "Header"));
  l.addBand("letter", BandKind::Detail, {0, 0, 0, 200}).add(richTextField({0, 0, 6000, 200}, bound(html)));
  Font custom;
  custom.face = "Times New Roman";
  custom.size = 12;
  custom.color = rgb(0, 0, 255);
  custom.italic = true;
  l.setFontEverywhere(custom);
  Report r(l, kFixed);
  r.print("letter");
  r.finish();
  const PageQueue& q = r.pages();
  const Op* block = nullptr;
  for (const Op& op : q.page(0).ops) {
    if (op.kind == OpKind::Text) {
      EXPECT_EQ(q.font(op.font), custom);
    }
    if (op.kind == OpKind::Block) block = &op;
  }
  ASSERT_NE(block, nullptr);
  const RichLine& line = q.block(static_cast<int>(block->a)).lines[0];
  ASSERT_GE(line.runs.size(), 3u);
  for (const RichRun& run : line.runs) {
    const Font& f = q.font(run.font);
    EXPECT_EQ(f.face, "Times New Roman");
    EXPECT_EQ(f.size, 12);
    EXPECT_EQ(f.color, rgb(0, 0, 255));
    EXPECT_TRUE(f.italic);  // the custom font's style is added, even where the text names its own weight
  }
  EXPECT_TRUE(q.font(line.runs[1].font).bold);  // the template's emphasis stays
  EXPECT_FALSE(q.font(line.runs.back().font).bold);
}

TEST(RichText, WrapsAtBlanksAndCutsWordsWiderThanTheLine) {
  PageQueue q;
  Font f;
  // 1000 wide holds 13 characters of 10 points.
  auto block = layoutPlainText("aaaa bbbb cccc dddd abcdefghijklmnopqrstuvwxyz", 1000, f, Align::Left, kFixed, q);
  std::vector<std::string> lines;
  for (const auto& l : block->lines) lines.push_back(l.plain());
  EXPECT_EQ(lines, (std::vector<std::string>{"aaaa bbbb", "cccc dddd", "abcdefghijklm", "nopqrstuvwxyz"}));
  auto right = layoutPlainText("abc", 1000, f, Align::Right, kFixed, q);
  EXPECT_EQ(right->lines[0].runs[0].x, 1000 - kFixed.width(f, "abc"));
  // A tab is a blank, and blanks at a wrap are dropped with it.
  auto tabs = layoutPlainText("tab\there\t\t  aaaaaaaaaaaa\tz", 1000, f, Align::Left, kFixed, q);
  lines.clear();
  for (const auto& l : tabs->lines) lines.push_back(l.plain());
  EXPECT_EQ(lines, (std::vector<std::string>{"tab here", "aaaaaaaaaaaa", "z"}));
}

// Rich text kept to its box: the lines below the box are left out, the
// band keeps its height and nothing flows onto another page.
TEST(ReportEngine, RichTextKeptToItsBoxIsCutThere) {
  const int line = kFixed.height(Font{});
  for (int lines : {3, 4}) {
    SCOPED_TRACE(lines);
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\n";
    ReportLayout l;
    l.pageWidth = 4000;
    l.pageHeight = 3000;
    l.body = {0, 0, 4000, 3 * line + 400};
    l.addBand("detail", BandKind::Detail, {0, 0, 0, 3 * line + 200})
        .add(richTextField({0, 0, 3000, 3 * line}, bound(text)).cutAtBox())
        .add(fixedText({0, 3 * line + 10, 1000, 150}, "Total"));
    Report r(l, kFixed);
    r.print("detail");
    r.finish();
    EXPECT_EQ(r.pages().size(), 1);
    EXPECT_EQ(r.textCut(), lines > 3);
    const auto all = drawn(r.pages());
    std::vector<std::string> texts;
    for (const auto& d : all) texts.push_back(d.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"line 1", "line 2", "line 3", "Total"}));
    EXPECT_EQ(all.back().y, 3 * line + 10);  // not moved down by the text
  }
}

// A second layout with other metrics gets the same bands on its own pages,
// wrapped by its own measure, also after a change made during the run; the
// report's own pages stay as its metrics make them.
TEST(ReportEngine, LaysOutAlsoWithOtherMetrics) {
  struct Wide final : FontMetrics {
    int ascent(const Font& f) const override { return kFixed.ascent(f); }
    int height(const Font& f) const override { return kFixed.height(f); }
    int width(const Font& f, std::string_view t) const override { return 2 * kFixed.width(f, t); }
  } wide;
  ListReport rpt;
  rpt.layout.band("detail")->add(memoField({2800, 0, 700, 200}, bound(rpt.name)));
  Report r(rpt.layout, kFixed);
  r.layOutAlso(wide);
  for (int i = 1; i <= 12; ++i) {
    rpt.name = "Member " + std::to_string(i);
    if (i == 6) r.layout().band("header")->controls[0].text = "Changed";
    ASSERT_TRUE(r.print("detail"));
  }
  r.print("summary");
  r.finish();
  ASSERT_NE(r.alsoLaidOut(), nullptr);
  const PageQueue& also = *r.alsoLaidOut();
  // Twice as wide, each name wraps onto a second line: the band grows and
  // the pages hold fewer lines.
  EXPECT_EQ(r.pages().size(), 2);
  EXPECT_GT(also.size(), 2);
  const Report& shown = r;
  for (const PageQueue* q : {&shown.pages(), &also}) {
    const auto all = drawn(*q);
    EXPECT_EQ(ofBand(all, "header").front().text, "Members");
    EXPECT_EQ(ofBand(all, "header")[ofBand(all, "header").size() - 2].text, "Changed");  // the last page's
    EXPECT_EQ(ofBand(all, "summary").back().text, "  12");
  }
  Report plain(rpt.layout, kFixed);
  EXPECT_EQ(plain.alsoLaidOut(), nullptr);
}

TEST(Fonts, LayoutFacesMapToInstalledFaces) {
  EXPECT_EQ(installedFace("Arial"), "Liberation Sans");
  EXPECT_EQ(installedFace("MS Sans Serif"), "Liberation Sans");
  EXPECT_EQ(installedFace("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(installedFace("Fixedsys"), "Liberation Mono");
  EXPECT_EQ(installedFace("DejaVu Sans"), "DejaVu Sans");
  QtMetrics real;
  Font arial;
  Font times;
  times.face = "Times New Roman";
  EXPECT_GT(real.width(arial, "Membership"), 0);
  EXPECT_NE(real.width(arial, "Membership"), real.width(times, "Membership"));
}

}  // namespace
}  // namespace qv::report::test
