// The demo procedure family on the Qt backend: a frame whose menu opens a
// browse of things, whose form asks before it saves.
//
//   qtui_demo            as a user would start it
//   qtui_demo --tour     opens the browse, changes a thing and stops at
//                        the question, for a screenshot of every kind of window
//   qtui_demo --form     the same, stopping before the question
//   qtui_demo --gallery  a window with a control of every kind
//   qtui_demo --preview  a few-page member list in the report preview
//                        (--preview-grid: two by two thumbnails)
#include <QTimer>
#include <cstdlib>
#include <cstring>

#include "common/preview.h"
#include "demo.h"
#include "runtime/report/engine.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/qtui/run.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/input.h"
#include "runtime/ui/window.h"

namespace {

qv::ui::Window* find(const char* procedure) {
  for (auto* w : qv::ui::Desktop::current().windows())
    if (w->procedure() == procedure) return w;
  return nullptr;
}

// Each step acts as the user would, once the window it needs shows.
void tour(bool ask) {
  using namespace qv::ui;
  QTimer::singleShot(300, [] {
    if (Window* f = find("DemoMain")) input::press(*f, "?BrowseThings");
  });
  QTimer::singleShot(600, [] {
    if (Window* b = find("BrowseThings")) {
      input::chooseRow(*b, "?Browse:1", 2);
      input::press(*b, "?Change");
    }
  });
  QTimer::singleShot(900, [ask] {
    if (Window* u = find("UpdateThing")) {
      input::type(*u, "?Name", "Blueberry");
      if (ask) input::press(*u, "?OK");
    }
  });
}

// One control of every kind, to see how forms are laid out.
void Gallery(qv::fiber::Thread&) {
  using namespace qv::ui;
  static std::string name = "Margaret Smith", notes = "Joined at the spring open day.", kind = "Full";
  static std::string body = "<p>Dear <b>member</b>,</p><p>Your <i>subscription</i> is due.</p>";
  static int active = 1, joined = 80000, visits = 3, pay = 2;
  Window w("Gallery", "Member Details", WindowKind::MdiChild);
  w.sheet("?Sheet");
  w.tab("?Sheet", "?General", "&General");
  w.tab("?Sheet", "?Letter", "&Letter");
  w.prompt("?Name:Prompt", "&Name:").parent("?General");
  w.entry("?Name", name, "@s30").parent("?General");
  w.prompt("?Joined:Prompt", "&Joined:").parent("?General");
  w.entry("?Joined", joined, "@d6").parent("?General");
  w.prompt("?Kind:Prompt", "&Kind:").parent("?General");
  w.dropList("?Kind", kind, "Full|Junior|Life").parent("?General");
  w.prompt("?Visits:Prompt", "&Visits:").parent("?General");
  w.spin("?Visits", visits, "@n3", 0, 999).parent("?General");
  w.check("?Active", "&Active member", active).parent("?General");
  w.option("?Pay", pay, "Pays by").parent("?General");
  w.radio("?Pay", "?Pay:Cash", "&Cash", "1");
  w.radio("?Pay", "?Pay:Cheque", "C&heque", "2");
  w.radio("?Pay", "?Pay:Card", "Ca&rd", "3");
  w.prompt("?Notes:Prompt", "N&otes:").parent("?General");
  w.text("?Notes", notes).parent("?General").at(0, 0, 0, 30);
  w.richText("?Body", body).parent("?Letter");
  w.progress("?Progress").progress(60);
  w.button("?OK", "&OK").makeDefault();
  w.button("?Cancel", "Cancel");
  w["?Name"].tip("The member's name as it appears on letters");
  if (!w.open()) return;
  if (std::getenv("QV_GALLERY_TAB")) w["?Sheet"].choose(std::atoi(std::getenv("QV_GALLERY_TAB")));
  while (auto e = w.accept()) {
    if (e.accepted("?OK") || e.accepted("?Cancel")) w.close();
  }
}

// A member list of a few pages, printed by the report engine and shown in
// the preview.
void MemberList(qv::fiber::Thread& t, qv::PreviewStart start) {
  using namespace qv::report;
  static const char* names[] = {"Margaret Smith", "John Baker", "Ann Fletcher", "Peter Wood", "Ruth Mason",
                                "David Cole",     "Helen Price", "Tom Archer",  "Sarah Lane", "Paul Hunt"};
  static const char* towns[] = {"Ashford", "Bramley", "Chester", "Dorking", "Exeter", "Frome", "Goole"};
  std::string name, town;
  double fee = 0;
  std::int64_t number = 0;
  ReportLayout l;
  l.title = "Members";
  l.font = {"Arial", 10};
  Band& head = l.addBand("header", BandKind::PageHeader, {mm(15), mm(15), mm(180), mm(18)});
  head.add(fixedText({0, 0, mm(180), mm(9)}, "Members of the Club").withFont({"Arial", 16, true}));
  head.add(fixedText({0, mm(10), mm(20), mm(6)}, "No."));
  head.add(fixedText({mm(20), mm(10), mm(70), mm(6)}, "Name"));
  head.add(fixedText({mm(90), mm(10), mm(50), mm(6)}, "Town"));
  head.add(fixedText({mm(140), mm(10), mm(40), mm(6)}, "Fee").aligned(Align::Right));
  head.add(lineControl({0, mm(17), mm(180), 0}));
  Band& foot = l.addBand("footer", BandKind::PageFooter, {mm(15), mm(275), mm(180), mm(8)});
  foot.add(lineControl({0, 0, mm(180), 0}));
  foot.add(pageNumberField({mm(140), mm(2), mm(40), mm(5)}, qv::base::Picture("@pPage <<<#p")).aligned(Align::Right));
  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, mm(6)});
  detail.add(textField({0, 0, mm(18), mm(6)}, bound(number), qv::base::Picture("@n4")));
  detail.add(textField({mm(20), 0, mm(70), mm(6)}, bound(name)));
  detail.add(textField({mm(90), 0, mm(50), mm(6)}, bound(town)));
  detail.add(textField({mm(140), 0, mm(40), mm(6)}, bound(fee), qv::base::Picture("@n9.2")).aligned(Align::Right));
  Band& summary = l.addBand("summary", BandKind::Summary, {0, 0, 0, mm(14)});
  summary.add(boxControl({0, mm(2), mm(180), mm(10)}).filled(rgb(230, 230, 230)));
  summary.add(fixedText({mm(3), mm(4), mm(100), mm(6)}, "End of the member list").withFont({"Arial", 10, true}));
  l.setMargins(mm(15), mm(15), mm(15), mm(15));
  static QtMetrics metrics;
  Report r(std::move(l), metrics);
  for (int i = 0; i < 130; ++i) {
    number = i + 1;
    name = names[i % 10];
    town = towns[i % 7];
    fee = 20 + (i % 4) * 7.5;
    r.print("detail");
  }
  r.print("summary");
  r.finish();
  qv::PreviewReport(t, r.pages(), start);
}

}  // namespace

int main(int argc, char** argv) {
  qv::demo::registerDemo();
  qv::demo::things() = {{"Apple", 1}, {"Banana", 2}, {"Cherry", 3}, {"Damson", 0}};
  bool touring = argc > 1 && std::strcmp(argv[1], "--tour") == 0;
  bool form = argc > 1 && std::strcmp(argv[1], "--form") == 0;
  bool gallery = argc > 1 && std::strcmp(argv[1], "--gallery") == 0;
  bool preview = argc > 1 && std::strcmp(argv[1], "--preview") == 0;
  bool grid = argc > 1 && std::strcmp(argv[1], "--preview-grid") == 0;
  if (preview || grid) {
    qv::PreviewStart start;
    if (grid) start = {qv::PreviewZoom::None, 2, 2};
    return qv::qtui::run(argc, argv, [start](qv::fiber::Thread& t) { MemberList(t, start); }, "MemberList");
  }
  qv::fiber::registerProcedure("Gallery", Gallery);
  return qv::qtui::run(argc, argv, [touring, form, gallery](qv::fiber::Thread& t) {
    if (touring || form) tour(touring);
    if (gallery) qv::fiber::start("Gallery");
    // As the membership program shows the field with the focus.
    qv::ui::Desktop::current().focusHighlight = {13238014, true};
    qv::fiber::call("DemoMain", t);
  }, "DemoMain");
}
