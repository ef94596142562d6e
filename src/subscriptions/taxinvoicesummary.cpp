// Rpt_Tax_InvoiceBatchSummary: the checklist of a tax invoice run, one line
// for every member of the run's selection with the amount invoiced, boxes
// to tick when paid and processed, and the batch totals. It lists the
// selection the invoice run on this thread holds (the shared one when none
// is held), so a Select & Sort made meanwhile elsewhere changes nothing.
#include <string>

#include "common/fileuses.h"
#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "common/runselection.h"
#include "common/warnings.h"
#include "data/gst.h"
#include "data/letters.h"
#include "data/memberlines.h"
#include "data/use.h"
#include "runtime/db/view.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"
#include "subscriptions/register.h"
#include "subscriptions/taxinvoicerules.h"
#include "subscriptions/taxinvoices.h"

namespace qv {

namespace {

using namespace report;

struct SummaryLocals {
  // the member in hand
  std::string CLIPPEDNAME;
  std::uint8_t HASEMAIL = 0;
  base::FixedText<kInvoiceNumberChars> INVOICENUMBER;
  base::Decimal SUBSCRIPTIONFEE = base::Decimal::fromUnits(0, 2);
  base::FixedText<25> COMMENT;
  // the batch
  base::Decimal BATCHTOTAL = base::Decimal::fromUnits(0, 2);
  base::Decimal taxed = base::Decimal::fromUnits(0, 2);  // the fees of types not exempt from GST
  base::Decimal TOTALGST = base::Decimal::fromUnits(0, 2);
  std::int32_t MEMCOUNT = 0, INVCOUNT = 0, zeros = 0;
  std::string rate;  // "15.0%", blank at 0
  std::string sortedBy, sortStatus;
};

// "Smith, John Mr", or the alternative address name, into `name` (the
// room of the member before's).
void summaryName(const Members2& m, bool ignoreAltName, std::string& name) {
  if (!m.AltAddressName.empty() && !ignoreAltName) {
    name.assign(m.AltAddressName.str());
    return;
  }
  name.assign(m.LastName.str()).append(", ").append(m.FirstName.str()).append(" ").append(m.SALUTATION.str());
}

// Each column has the room of its heading and of what it prints; the name
// takes what is left.
constexpr int kName = 0, kEmail = 1800, kNumber = 2400, kType = 2800, kStatus = 3650, kInvoice = 4100,
              kTotal = 4750, kPaid = 5550, kProcessed = 5900, kComment = 6550;

void headings(Band& head) {
  const Font bold{.size = 8, .bold = true};
  struct Heading {
    int x, width;
    const char* over;
    const char* caption;
  };
  const Heading hs[] = {{kName, kEmail - 50, "", "Name"},         {kEmail, 550, "", "Email Y/N"},
                        {kNumber, 350, "", "M/No."},              {kType, 800, "", "Type"},
                        {kStatus, 400, "", "Status"},             {kInvoice, 600, "", "Inv. No."},
                        {kTotal, 750, "Inv total", "gst inclu"},  {kPaid, 300, "", "Paid"},
                        {kProcessed, 600, "Receipt", "Processed"}, {kComment, 1000, "", "Comment"}};
  for (const Heading& h : hs) {
    const Align a = h.x == kTotal ? Align::Right : Align::Left;
    if (*h.over) head.add(fixedText({h.x, 1000, h.width, 180}, h.over).withFont(bold).aligned(a));
    head.add(fixedText({h.x, 1180, h.width, 180}, h.caption).withFont(bold).aligned(a));
  }
}

ReportLayout summaryLayout(const Members2& MBR, SummaryLocals& loc, ReportRun& run) {
  ReportLayout l;
  FrameStyle style;
  style.left = 300;
  style.width = kA4Width - 600;
  PageFrame frame(l, run, style, "Invoice Batch Summary");
  const int width = frame.width();
  Band& head = frame.header(1450);
  frame.created(head);
  frame.clubName(head, {0, 260, width, 220});
  frame.title(head, {0, 560, width, 320}, "Invoice Batch Summary", {.size = 14, .bold = true});
  headings(head);
  frame.rule(head, 1400);

  frame.sortFooter("Matched sort by:", loc.sortedBy, loc.sortStatus, 1050, {.size = 8, .color = rgb(128, 128, 128)});
  frame.body(1900);

  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, 260});
  d.font = Font{.size = 9};
  // A long name goes on over a second line rather than being cut at its box.
  d.add(memoField({kName, 30, kEmail - 50, 200}, bound(loc.CLIPPEDNAME)));
  d.add(checkBox({kEmail + 100, 30, 160, 160}, bound(loc.HASEMAIL)));
  d.add(textField({kNumber, 30, 350, 200}, bound(MBR.MemberNumber), kMemberNumberPicture).shrinks(kSmallestOnForm));
  d.add(memoField({kType, 30, 800, 200}, bound(MBR.MemberType)));
  d.add(checkBox({kStatus + 100, 30, 160, 160}, bound(MBR.Active)));
  d.add(textField({kInvoice, 30, 600, 200}, bound(loc.INVOICENUMBER), kInvoiceNumberPicture).shrinks(kSmallestOnForm));
  d.add(textField({kTotal, 30, 750, 200}, bound(loc.SUBSCRIPTIONFEE), "@N12.2-").aligned(Align::Right));
  d.add(boxControl({kPaid + 50, 30, 200, 180}));
  d.add(boxControl({kProcessed + 100, 30, 200, 180}));
  d.add(textField({kComment, 30, width - kComment, 200}, bound(loc.COMMENT), "@s25").withFont({.size = 7}));

  Band& totals = l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 700});
  totals.add(lineControl({0, 50, width, 0}));
  totals.add(textField({0, 120, 500, 200}, bound(loc.INVCOUNT), "@N6").aligned(Align::Right));
  totals.add(fixedText({600, 120, 1600, 200}, "Invoices printed"));
  // The batch figures end under the invoice totals, their words before them.
  const int figures = kTotal - 250;
  totals.add(fixedText({figures - 50 - 2250, 120, 2250, 200}, "GST Inclusive Batch Total:")
                 .withFont({.bold = true})
                 .aligned(Align::Right));
  totals.add(textField({figures, 120, kTotal + 750 - figures, 200}, bound(loc.BATCHTOTAL), "@N16.2-").aligned(Align::Right));
  totals.add(textField({0, 360, 500, 200}, bound(loc.MEMCOUNT), "@N6").aligned(Align::Right));
  totals.add(fixedText({600, 360, 1600, 200}, "Members listed"));
  totals.add(fixedText({figures - 600 - 1650, 360, 1650, 200}, "GST content @").aligned(Align::Right));
  totals.add(textField({figures - 550, 360, 500, 200}, bound(loc.rate), "@s8"));
  totals.add(textField({figures, 360, kTotal + 750 - figures, 200}, bound(loc.TOTALGST), "@N16.2-").aligned(Align::Right));
  totals.add(lineControl({0, 620, width, 0}));
  return l;
}

}  // namespace

void Rpt_Tax_InvoiceBatchSummary(fiber::Thread& t) {
  auto& LTR = use<Letters>(t);
  auto& MBR = use<Members2>(t);
  auto& TYP = use<MTypes>(t);
  const RunSelection* held = heldRunSelection(t);
  RunSelection selection = held ? *held : RunSelection::shared();
  const bool useOverride = selection.invoiceUseOverride == 1;
  RangeTest range(selection);
  TypeFees fees;
  SummaryLocals loc;
  const base::Decimal rate = GLO.GST.value();
  if (!rate.isZero()) loc.rate = rate.round(1).toString() + "%";
  loc.sortedBy = selection.sortedBy;
  loc.sortStatus = selection.sortStatus;

  ReportRun run(t, "Rpt_Tax_InvoiceBatchSummary", MBR);
  run.files = {&LTR, &MBR};
  run.recordsPerTick = 1000;
  run.fileLabel = "Members2";
  // What the lines and the fees take: the view reads those alone.
  run.reads = db::fieldsOf(MBR, MBR.MemberNumber, MBR.AltAddressName, MBR.LastName, MBR.FirstName, MBR.SALUTATION,
                           MBR.EmailAddress, MBR.MemberType, MBR.SubOverride, MBR.Active);
  run.questions = [&] {
    FileUses types(TYP);
    const int rc = fees.read(TYP);
    if (rc == 0) return true;
    SayReadFailed(TYP, rc, "MTypes");
    return false;
  };
  run.view = [&](db::View& v) { return MemberOrderAndFilter(v, selection); };
  run.include = [&] { return range.passes(MBR.MemberNumber); };
  run.record = [&] {
    loc.INVOICENUMBER = invoiceNumber(MBR.MemberNumber);
    summaryName(MBR, selection.ignoreAltName == 1, loc.CLIPPEDNAME);
    loc.HASEMAIL = MBR.EmailAddress.empty() ? 0 : 1;
    loc.SUBSCRIPTIONFEE = fees.fee(MBR, useOverride);
    loc.COMMENT = "";
    if (useOverride && !MBR.SubOverride.value().isZero()) loc.COMMENT = "$=Subscription Override";
    if (loc.SUBSCRIPTIONFEE.isZero()) {
      loc.COMMENT = "Zero-Invoice not printed";
      ++loc.zeros;
    }
    loc.BATCHTOTAL += loc.SUBSCRIPTIONFEE;
    if (!fees.exempt(MBR)) loc.taxed += loc.SUBSCRIPTIONFEE;
    ++loc.MEMCOUNT;
    loc.INVCOUNT = loc.MEMCOUNT - loc.zeros;
  };
  // The GST content of the batch, for its totals: once, from the sum of the
  // fees it is in.
  run.finished = [&] { loc.TOTALGST = BreakDownGst(loc.taxed, rate).gst; };
  run.layout = [&] { return summaryLayout(MBR, loc, run); };
  run.run();
}

}  // namespace qv
