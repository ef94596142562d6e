// The printed lists of the reference tables: sundry revenue items,
// categories and member types. The three are built alike (the list frame's
// header with the date, title and club, one line per record, a footer) and
// differ only in the table below each one's procedure.
#include <string>
#include <vector>

#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/reftables.h"
#include "runtime/db/view.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"

namespace qv {

namespace {

using namespace report;

// What one list prints besides its detail columns.
struct ListLayout {
  std::string jobName, title;
  std::vector<std::pair<int, std::string>> headings;  // x, text
  bool notesBox = false;                              // categories: a box for notes instead of page numbers
  int ruleX = 5500;                                   // the short rule in the right part of each line
};

constexpr int kWidth = kListFrame.width;
constexpr int kLine = 200;

// The page header, the page footer and an empty detail band for the
// list's columns.
ReportLayout listLayout(const ListLayout& list, const ReportRun& run) {
  ReportLayout l;
  PageFrame frame(l, run, kListFrame, list.jobName);
  frame.body(1600, list.notesBox ? 7900 : 9000);
  Band& header = frame.header(1250);
  frame.created(header);
  frame.title(header, {0, 300, kWidth, 300}, list.title, {.size = 14, .bold = true}, Align::Center);
  frame.clubName(header, {0, 650, kWidth, kLine}, Align::Center);
  for (auto& [x, text] : list.headings) header.add(fixedText({x, 950, 2000, kLine}, text).withFont({.bold = true}));
  frame.rule(header, 1200);
  if (list.notesBox) {
    Band& footer = l.addBand("footer", BandKind::PageFooter, {kListFrame.left, 9600, kWidth, 1400});
    footer.add(boxControl({0, 0, kWidth, 1300}));
    footer.add(fixedText({100, 80, 1000, kLine}, "Notes:"));
  } else {
    Band& footer = frame.footer(450, 10700);
    footer.add(fixedText({kWidth - 1300, 100, 500, kLine}, "Page"));
    frame.pageNumber(footer, {kWidth - 750, 100, 700, kLine}, "@n4");
  }
  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 250});
  // A long entry takes a smaller size, then goes on over further lines.
  detail.fit = Fit::Shrink;
  detail.add(lineControl({list.ruleX, 200, kWidth - list.ruleX, 0}));
  return l;
}

}  // namespace

void Rpt_ListRevenueTypes(fiber::Thread& t) {
  auto& PTYP = use<PTypes>(t);
  ReportRun run(t, "Rpt_ListRevenueTypes", PTYP);
  run.recordsPerTick = 1000;
  run.progressBase = ProgressBase::Bytes;
  run.nothingToPrint = "There are no sundry items defined.||To insert see 'Maintenance' then 'Sundry Revenue Items'.";
  run.layout = [&] {
    ReportLayout l = listLayout({.jobName = "List Payment Types",
                                 .title = "Sundry revenue items",
                                 .headings = {{0, "Description"}, {2600, "Default Price"}}},
                                run);
    Band* d = l.band("detail");
    d->add(textField({0, 0, 2400, kLine}, bound(PTYP.DESCRIPTION), "@s20"));
    d->add(textField({2600, 0, 1300, kLine}, bound(PTYP.ITEMAMOUNT), "@n12.2-").aligned(Align::Right));
    return l;
  };
  run.run();
}

void Rpt_ListCategories(fiber::Thread& t) {
  auto& CAT = use<Cats>(t);
  ReportRun run(t, "Rpt_ListCategories", CAT);
  run.nothingToPrint = "There are no categories defined.||To insert see 'Maintenance' then 'Category Types'.";
  run.layout = [&] {
    ReportLayout l = listLayout({.jobName = "List Catergories",
                                 .title = "Membership Categories in use.",
                                 .headings = {{0, "No."}, {700, "Category Description"}, {4500, "Comment"}},
                                 .notesBox = true,
                                 .ruleX = 4500},
                                run);
    Band* d = l.band("detail");
    d->add(textField({0, 0, 500, kLine}, bound(CAT.CatID), "@n3"));
    d->add(textField({700, 0, 3000, kLine}, bound(CAT.CATEGORY), "@s25"));
    return l;
  };
  run.order = {.key = &Cats::CATIDKEY};
  run.run();
}

void Rpt_ListMemberTypes(fiber::Thread& t) {
  auto& TYP = use<MTypes>(t);
  ReportRun run(t, "Rpt_ListMemberTypes", TYP);
  run.nothingToPrint = "There are no types defined.||To insert see 'Maintenance' then 'Member Types'.";
  run.layout = [&] {
    ReportLayout l = listLayout({.jobName = "List Member Types",
                                 .title = "Member Types",
                                 .headings = {{0, "Qty"}, {700, "Type"}, {2800, "Default Subscription"}}},
                                run);
    Band* d = l.band("detail");
    // The running count: the last line shows how many types there are.
    int lines = l.addTotal(Total::count());
    d->add(totalField({0, 0, 500, kLine}, lines, "@n4"));
    d->add(textField({700, 0, 1900, kLine}, bound(TYP.MemberType), "@s15"));
    d->add(textField({2800, 0, 1500, kLine}, bound(TYP.SUBSCRIPTIONFEE), "@n12.2-").aligned(Align::Right));
    return l;
  };
  run.order = {.key = &MTypes::MEMBERTYPEKEY};
  run.run();
}

}  // namespace qv
