// The printed lists of the club's contacts in name order: every contact, or
// only those on the most-frequent list. Contacts without a name are in no
// name order and so on neither list.
#include "club/club.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/club.h"
#include "data/use.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/engine.h"

namespace qv {

namespace {

using report::Band;
using report::bound;
using report::fixedText;
using report::textField;

// What tells the two lists apart.
struct ContactList {
  const char* procedure;
  const char* filter;
  const char* heading;
  const char* sortedBy;
  bool fixedProgress;  // the frequent few would hardly move a bar measured by the whole file
  const char* nothingToPrint;
};

constexpr ContactList kAllContacts{
    "Rpt_AllContacts",   "",    "All contacts", "Sorted by:  Name.",
    false, "There are no 'Contacts' on file.||To insert see 'Contacts' then 'Browse Contacts'."};
constexpr ContactList kFrequentContacts{
    "Rpt_AFrequentContacts", "CON:FrequentList=1", "Most frequent contacts.", "Sorted by:   Name. (most frequent only)",
    true, "There are no frequent contacts to print.||Check the tick box in Update Contacts to tag a contact as frequent."};

constexpr FrameStyle kContactsFrame{.datePicture = "@D017B"};

report::ReportLayout contactsLayout(ReportRun& run, const Contacts& CON, const ContactList& list) {
  report::ReportLayout l;
  PageFrame f(l, run, kContactsFrame, list.heading);
  const int width = f.width();
  Band& head = f.header(1000);
  f.created(head);
  f.clubName(head, {3400, 0, width - 3400, 200});
  f.title(head, {0, 250, 4000, 320}, list.heading, {.size = 12, .bold = true});
  struct Column {
    int x, w;
    const char* heading;
  };
  constexpr Column kColumns[] = {
      {0, 2500, "Name"}, {2550, 1150, "Phone"}, {3750, 1150, "Mobile"}, {4950, 1150, "Fax"}, {6150, 1118, "Contact name"}};
  const report::Font bold{.size = 8, .bold = true};
  for (const Column& c : kColumns) head.add(fixedText({c.x, 650, c.w, 200}, c.heading).withFont(bold));
  f.rule(head, 900);
  Band& foot = f.footer(350);
  foot.add(fixedText({0, 100, 4000, 200}, list.sortedBy).withFont({.size = 8}));
  f.pageNumber(foot, {width - 1300, 100, 1300, 200});
  f.body(1500);
  Band& d = l.addBand("detail", report::BandKind::Detail, {0, 0, 0, 200});
  d.font = report::Font{.size = 8};
  d.add(textField({kColumns[0].x, 0, kColumns[0].w, 180}, bound(CON.Name), "@s40"));
  d.add(textField({kColumns[1].x, 0, kColumns[1].w, 180}, bound(CON.PHONE), "@s15"));
  d.add(textField({kColumns[2].x, 0, kColumns[2].w, 180}, bound(CON.MOBILE), "@s15"));
  d.add(textField({kColumns[3].x, 0, kColumns[3].w, 180}, bound(CON.FAX), "@s15"));
  d.add(textField({kColumns[4].x, 0, kColumns[4].w, 180}, bound(CON.CONTACTNAME), "@s25"));
  return l;
}

void runContactsReport(fiber::Thread& t, const ContactList& list) {
  auto& CON = use<Contacts>(t);
  ReportRun run(t, list.procedure, CON);
  run.title = "Creating a contacts listing...";
  run.fileLabel = "Contacts";
  run.nothingToPrint = list.nothingToPrint;
  run.order = {.key = &Contacts::NAMEKEY, .filter = list.filter};
  if (list.fixedProgress) {
    run.progressBase = ProgressBase::Fixed;
    run.fixedBase = 500;
  }
  run.summaryBand.clear();
  run.layout = [&] { return contactsLayout(run, CON, list); };
  run.run();
}

}  // namespace

void Rpt_AllContacts(fiber::Thread& t) { runContactsReport(t, kAllContacts); }

void Rpt_AFrequentContacts(fiber::Thread& t) { runContactsReport(t, kFrequentContacts); }

}  // namespace qv
