#include "sample.h"

#include <algorithm>
#include <vector>

#include "runtime/base/date.h"

namespace qv::report::test {

namespace {

struct Member {
  std::string type;
  std::string lastName;
  std::string firstName;
  std::int32_t number;
  std::int32_t joined;
  base::Decimal fee;
  std::uint8_t active;
  std::string address;
  std::string town;
};

std::vector<Member> sampleMembers() {
  const char* last[] = {"Adams", "Baker", "Clarke", "Dunn", "Ellis", "Fraser", "Grant", "Hughes", "Irwin", "Jones"};
  const char* first[] = {"Alice", "Bruce", "Carol", "David", "Emma", "Frank", "Grace", "Henry"};
  const char* types[] = {"Associate", "Junior", "Senior", "Veteran"};
  const char* streets[] = {"Harbour Road", "Kowhai Street", "Mill Lane", "Station Parade"};
  const std::int64_t fees[] = {4500, 2000, 12000, 8050};
  std::vector<Member> out;
  for (int i = 0; i < 40; ++i) {
    Member m;
    int t = (i * 7) % 4;
    m.type = types[t];
    m.lastName = last[(i * 3) % 10];
    m.firstName = first[(i * 5) % 8];
    m.number = 100 + i * 13;
    m.joined = base::makeDate(1 + i % 12, 1 + (i * 11) % 28, 1990 + i % 30);
    m.fee = base::Decimal::fromUnits(fees[t], 2);
    m.active = (i % 5) != 0;
    m.address = std::to_string(1 + i * 3) + " " + streets[i % 4];
    m.town = i % 3 ? "Tessmere  4410" : "Orewa  0931";
    out.push_back(m);
  }
  std::stable_sort(out.begin(), out.end(), [](const Member& a, const Member& b) {
    return a.type != b.type ? a.type < b.type : a.lastName < b.lastName;
  });
  return out;
}

const char* kNotice =
    "<p style=\"margin-top:0px; margin-bottom:6px\"><b>Annual subscriptions</b> are due on "
    "<i>1 April</i>. Members whose fees are unpaid by the end of May are shown as inactive "
    "in the next list.</p>"
    "<p style=\"margin-top:0px; margin-bottom:6px\" align=\"center\"><span style=\"color:#000080; "
    "font-size:12pt\">Thank you for your support</span></p>"
    "<ul><li>Fees may be paid at the clubhouse.</li><li>Direct payments: quote your member number.</li></ul>";

// The notice and the club rules: long enough to run onto the next page.
std::string noticeWithRules() {
  std::string html = kNotice;
  html += "<ol>";
  for (int i = 1; i <= 60; ++i)
    html += "<li>Rule " + std::to_string(i) + ": members sign the visitors' book for every guest they bring.</li>";
  html += "</ol>";
  return html;
}

// The run's variables that the controls are bound to.
struct MemberRun {
  Member m;
  std::string notice = noticeWithRules();
  std::string club = "Tessmere Bowling Club";
  base::Date reportDate = base::makeDate(3, 14, 2026);
};

ReportLayout memberLayout(MemberRun& run) {
  ReportLayout l;
  l.title = "Members by Member Type";
  Font heading;
  heading.size = 14;
  heading.bold = true;
  heading.color = rgb(0, 0, 128);
  Font bold;
  bold.bold = true;

  int qty = l.addTotal(Total::count());
  int groupCount = l.addTotal(Total::count(TotalReset::Group, 0));
  int groupFees = l.addTotal(Total::sum(bound(run.m.fee), TotalReset::Group, 0));
  int allFees = l.addTotal(Total::sum(bound(run.m.fee)));
  l.groups.push_back({bound(run.m.type), "typeHeader", "typeFooter"});

  l.addBand("header", BandKind::PageHeader, {0, 0, 0, 1000})
      .add(fixedText({0, 0, 1300, 180}, "Report Created:"))
      .add(textField({1300, 0, 1200, 180}, bound(run.reportDate), "@D017B"))
      .add(textField({3500, 0, 3700, 180}, bound(run.club), "@s60").aligned(Align::Right))
      .add(fixedText({0, 300, 7200, 300}, "Members by Member Type").withFont(heading))
      .add(fixedText({0, 750, 500, 180}, "Qty"))
      .add(fixedText({600, 750, 2500, 180}, "Name"))
      .add(fixedText({3200, 750, 700, 180}, "No."))
      .add(fixedText({4000, 750, 1100, 180}, "Joined"))
      .add(fixedText({5200, 750, 1200, 180}, "Fee").aligned(Align::Right))
      .add(fixedText({6550, 750, 650, 180}, "Active"))
      .add(lineControl({0, 960, 7200, 0}).pen(15));
  l.addBand("typeHeader", BandKind::GroupHeader, {0, 0, 0, 300})
      .add(textField({0, 80, 3000, 200}, bound(run.m.type), "@s15").withFont(bold));
  l.addBand("detail", BandKind::Detail, {0, 0, 0, 200})
      .add(totalField({0, 0, 500, 180}, qty, "@N4B").aligned(Align::Right))
      .add(textField({600, 0, 2500, 180}, compute([&run] { return run.m.lastName + ", " + run.m.firstName; }), "@s30"))
      .add(textField({3200, 0, 700, 180}, bound(run.m.number), "@N04"))
      .add(textField({4000, 0, 1100, 180}, bound(run.m.joined), "@D017B"))
      .add(textField({5200, 0, 1200, 180}, bound(run.m.fee), "@N_11.2-").aligned(Align::Right))
      .add(checkBox({6750, 20, 130, 130}, bound(run.m.active)));
  l.addBand("typeFooter", BandKind::GroupFooter, {0, 0, 0, 350})
      .add(lineControl({5200, 20, 1200, 0}))
      .add(totalField({600, 60, 500, 180}, groupCount, "@n4"))
      .add(fixedText({1100, 60, 1500, 180}, "members"))
      .add(totalField({5200, 60, 1200, 180}, groupFees, "@N_11.2-").aligned(Align::Right));
  l.addBand("summary", BandKind::Summary, {0, 0, 0, 1100})
      .add(lineControl({0, 50, 7200, 0}).dashedLine())
      .add(totalField({0, 150, 500, 180}, qty, "@n4").aligned(Align::Right))
      .add(fixedText({600, 150, 2500, 180}, "members listed"))
      .add(fixedText({3200, 150, 1800, 180}, "Total fees:"))
      .add(totalField({5200, 150, 1200, 180}, allFees, "@N_11.2-").aligned(Align::Right))
      .add(boxControl({0, 400, 7200, 0}).pen(5))
      .add(richTextField({100, 450, 7000, 400}, bound(run.notice)))
      .add(fixedText({0, 900, 2000, 180}, "End of report"));
  l.addBand("footer", BandKind::PageFooter, {0, 0, 0, 400})
      .add(lineControl({0, 0, 7200, 0}))
      .add(fixedText({0, 100, 4000, 180}, "Sorted by: Member Type"))
      .add(pageNumberField({5600, 100, 800, 180}, "@pPage <<<#p"))
      .add(pageCountField({6400, 100, 800, 180}, "@p of <<<#p"));
  l.setMargins(534, 500, 534, 500);
  return l;
}

}  // namespace

SampleRun runSampleMembers(const FontMetrics& metrics) {
  auto vars = std::make_shared<MemberRun>();
  auto report = std::make_unique<Report>(memberLayout(*vars), metrics);
  for (const Member& m : sampleMembers()) {
    vars->m = m;
    report->print("detail");
  }
  report->print("summary");
  report->finish();
  return {vars, std::move(report)};
}

SampleRun runSampleLabels(const FontMetrics& metrics) {
  struct Vars {
    std::string name, address, town;
  };
  auto vars = std::make_shared<Vars>();
  ReportLayout l;
  l.title = "Member Address Labels";
  l.pageWidth = mm(210);
  l.pageHeight = mm(297);
  l.body = {mm(7), mm(13), mm(195), mm(270)};
  Band& label = l.addBand("label", BandKind::Detail, {0, 0, mm(64), mm(38)});
  label.add(textField({115, 63, 2300, 170}, bound(vars->name), "@s40"));
  label.add(textField({115, 240, 2300, 170}, bound(vars->address), "@s40"));
  label.add(textField({115, 417, 2300, 170}, bound(vars->town), "@s50"));
  label.add(boxControl({0, 0, mm(64), mm(38)}).pen(3).dashedLine());
  Vars* v = vars.get();
  auto report = std::make_unique<Report>(std::move(l), metrics);
  for (const Member& m : sampleMembers()) {
    v->name = m.firstName + " " + m.lastName;
    v->address = m.address;
    v->town = m.town;
    report->print("label");
  }
  report->finish();
  return {vars, std::move(report)};
}

}  // namespace qv::report::test
