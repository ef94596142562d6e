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

// Name, phone, mobile, fax and contact name across the line.
constexpr ListColumn kColumns[] = {
    {0, 2500, "Name"}, {2550, 1150, "Phone"}, {3750, 1150, "Mobile"}, {4950, 1150, "Fax"}, {6150, 1118, "Contact name"}};

report::ReportLayout contactsLayout(ReportRun& run, const Contacts& CON, const ContactList& list) {
  report::ReportLayout l;
  PageFrame f(l, run, kContactsFrame, list.heading);
  f.listHeader(list.heading, {.size = 12, .bold = true}, kColumns);
  f.listFooter(list.sortedBy);
  Band& d = l.addBand("detail", report::BandKind::Detail, {0, 0, 0, 200});
  // A long entry takes a smaller size, then goes on over further lines.
  d.fit = report::Fit::Shrink;
  d.font = report::Font{.size = 8};
  d.add(textField({kColumns[0].x, 0, kColumns[0].width, 180}, bound(CON.Name), "@s40"));
  d.add(textField({kColumns[1].x, 0, kColumns[1].width, 180}, bound(CON.PHONE), "@s15"));
  d.add(textField({kColumns[2].x, 0, kColumns[2].width, 180}, bound(CON.MOBILE), "@s15"));
  d.add(textField({kColumns[3].x, 0, kColumns[3].width, 180}, bound(CON.FAX), "@s15"));
  d.add(textField({kColumns[4].x, 0, kColumns[4].width, 180}, bound(CON.CONTACTNAME), "@s25"));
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
