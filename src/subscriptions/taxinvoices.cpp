// The tax invoice runs: Rpt_Tax_Invoices (small) and Rpt_Tax_InvoicesPlus
// (large) print one invoice a page for the members of a Select & Sort
// selection and list them in InvEmail.csv, then offer the batch summary and
// matching labels; Rpt_Tax_InvoicesPlusSINGLE prints the large invoice of
// the member the member browse hands over.
#include <optional>
#include <string>

#include "common/audit.h"
#include "common/clubrecord.h"
#include "common/codes.h"
#include "common/callargument.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/reportrun.h"
#include "common/runselection.h"
#include "common/warnings.h"
#include "data/control.h"
#include "data/csvfiles.h"
#include "data/gst.h"
#include "data/use.h"
#include "runtime/base/date.h"
#include "runtime/db/csvblocks.h"
#include "runtime/db/csvfile.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/engine.h"
#include "runtime/ui/dialogs.h"
#include "subscriptions/register.h"
#include "subscriptions/taxinvoicerules.h"
#include "subscriptions/taxinvoices.h"

namespace qv {

namespace {

constexpr const char* kNoDescription = "No invoice description...";

// Every way out of an invoice run leaves Select & Sort's range and
// override options off, as the other runs expect them.
class InvoiceRunOptions {
 public:
  InvoiceRunOptions() { GLO.AllowRangeOptions = 1; }
  ~InvoiceRunOptions() {
    GLO.AllowRangeOptions = 0;
    GLO.ShowOverrideOptions = 0;
  }
  InvoiceRunOptions(const InvoiceRunOptions&) = delete;
  InvoiceRunOptions& operator=(const InvoiceRunOptions&) = delete;
};

struct Twin {
  const char* procedure;
  InvoiceLayout layout;
  bool feeFirst;  // the fee question before the club's details
};
constexpr Twin kSmall{"Rpt_Tax_Invoices", InvoiceLayout::Small, true};
constexpr Twin kLarge{"Rpt_Tax_InvoicesPlus", InvoiceLayout::Large, false};

// 1 when a member's override replaces the type's fee.
std::uint8_t askFeeChoice() {
  constexpr const char* kText =
      "IMPORTANT!||Use the default Member Type subscription fee for ALL invoices |OR if the members subscription fee "
      "has been Overridden in |Update Members use this in place of the default?||Always select [Default] if you do "
      "not have subscription overrides.||In most cases clubs would always use the [Default] option as |Subscription "
      "Overrides would normally only be applied later as |an adjustment for a discount or extra.";
  int answer = ui::message(kText, "Subscription fee options...", ui::Icon::Question, "&Default|&Override", 1);
  GLO.InvoiceUseOverride = answer == 2 ? 1 : 0;
  return GLO.InvoiceUseOverride;
}

// false when cancelled; copies print "COPY ONLY".
bool askOriginals(InvoiceValues& v) {
  constexpr const char* kText =
      "An invoice description line and/or invoice message (template) must be |available for selection from: Members "
      "> Browse Letters/Invoices.||Invoice 'Copies' have the words 'COPY ONLY' printed on the invoice. ||       Are "
      "you about to print 'Original' invoices or 'Copies Only'?";
  switch (ui::message(kText, "Subscription tax invoices...", ui::Icon::Question, "&Original|&Copies Only|Cancel", 1)) {
    case 1: v.COPYONLY = ""; return true;
    case 2: v.COPYONLY = "COPY ONLY"; return true;
    default: return false;
  }
}

// The e-mail list starts empty for every run, copies too: created anew, it
// takes the older run's place whole when the run closes it. A list that
// cannot be replaced ends the run before anything is picked or printed:
// lines are never added to an older run's list.
// The list is opened at once: while another run (here or at another
// station) writes its list, this one is told so and stops, rather than
// failing later at the open of the run's files. Its lines are written in
// blocks, not a system call each: the list is kept whole or not at all.
bool freshEmailList(db::CsvFile<INV>& INVF) {
  if (INVF.isOpen()) db::close(INVF);
  if (db::create(INVF) == 0) {
    if (db::openInBlocks(INVF) != db::IsLocked) return true;
    db::drop(INVF);
    ui::message("InvEmail.csv is being written by another invoice run just now.||Try again when it has finished.",
                "InvEmail.csv", ui::Icon::Exclamation);
    return false;
  }
  ui::message(LastFileErrorText(), "InvEmail.csv", ui::Icon::Stop);
  return false;
}

// The list's last block is written as it closes: a list that cannot be
// completed is said so (the older run's list then stays as it was).
void keepEmailList(db::CsvFile<INV>& INVF) {
  if (INVF.isOpen() && db::close(INVF) != 0) ui::message(LastFileErrorText(), "InvEmail.csv", ui::Icon::Stop);
}

// The run's selection as Select & Sort left it, with the run's fee choice.
RunSelection heldSelection(std::uint8_t useOverride) {
  RunSelection s = RunSelection::shared();
  s.invoiceUseOverride = useOverride;
  return s;
}

// The invoice keeps its totals and slip where they stand: a template whose
// text runs past its box is cut there, and the run says so once, before its
// pages.
void noteTemplateCut(ReportRun& run) {
  if (run.report() && run.report()->textCut())
    ui::message("The invoice description (template) is longer than its box on the invoice.||The lines that do not "
                "fit in the box are not printed.",
                "Please note...", ui::Icon::Exclamation);
}

// How the pass of a run ended, for its close steps.
enum class PassEnd { Printed, NotPrinted, Stopped };

struct InvoicePass {
  fiber::Thread& t;
  const Twin& twin;
  InvoiceValues& v;
  std::uint8_t useOverride;
  std::optional<RunSelectionHold>& hold;

  PassEnd run();
};

PassEnd InvoicePass::run() {
  auto& CLB = use<ClubData>(t);
  auto& INVF = use<INV>(t);
  auto& LTR = use<Letters>(t);
  auto& MBR = use<Members2>(t);
  auto& TYP = use<MTypes>(t);
  RunSelection selection;
  RangeTest range(selection);
  TypeFees fees;
  bool typesRead = false;
  std::int64_t zeros = 0;

  ReportRun run(t, twin.procedure, MBR);
  run.title = "Processing invoices - Please wait ...";
  run.files = {&CLB, &INVF, &LTR, &MBR};
  run.selectAndSort = true;
  run.recordsPerTick = 1000;
  run.progressBase = ProgressBase::Bytes;
  run.fileLabel = "Members2";
  run.summaryBand.clear();
  run.printerCaption.clear();  // the printer the template browse chose, or the default one
  run.questions = [&] {
    hold.emplace(t, heldSelection(useOverride));
    selection = *heldRunSelection(t);
    v.ignoreAltName = selection.ignoreAltName == 1;
    FileUses types(TYP);
    if (int rc = fees.read(TYP); rc != 0) {
      SayReadFailed(TYP, rc, "MTypes");
      return false;
    }
    typesRead = true;
    return true;
  };
  run.view = [&](db::View& view) { return MemberOrderAndFilter(view, selection); };
  run.firstTaken = [&] {
    if (GLO.PRINTDEVICEYN != 1 || chooseInvoicePrinter(t)) return true;
    GLO.PrintRunAborted = 1;
    return false;
  };
  run.include = [&] {
    if (!range.passes(MBR.MemberNumber)) return false;
    v.MYPAGENO = static_cast<std::int32_t>(range.delivered());
    const base::Decimal fee = fees.fee(MBR, useOverride == 1);
    if (fee.isZero()) {
      ++zeros;
      return false;
    }
    v.member(MBR, fee, fees.exempt(MBR));
    return true;
  };
  run.printDetail = [&](report::Report& r) {
    r.print("detail");
    fillInvoiceLine(INVF, MBR, v.INVOICENUMBER.str(), v.PRINTDATE, v.SUBSCRIPTIONFEE);
    if (db::add(INVF) != 0) ui::message(LastFileErrorText(), "InvEmail.csv", ui::Icon::Stop);
  };
  run.beforePages = [&] {
    noteTemplateCut(run);
    if (zeros > 0)
      ui::message(std::to_string(zeros) +
                      " invoices have a ZERO total and have not been printed!||These excluded invoices will show on "
                      "the Batch Summary report.|",
                  "Please note...", ui::Icon::Information);
  };
  run.layout = [&] { return invoiceLayout(twin.layout, v, MBR, "Tax Invoices"); };
  run.run();
  const PassCounts::End end = run.counts().end;
  // Select & Sort cancelled, the member types unread, or a selection that
  // could not be set: the run ends there.
  if (!typesRead || end == PassCounts::End::ViewError) return PassEnd::Stopped;
  return end == PassCounts::End::Completed || end == PassCounts::End::ReadError ? PassEnd::Printed
                                                                                : PassEnd::NotPrinted;
}

// The summary and the labels, unless the run was aborted.
void closeSteps(fiber::Thread& t, bool completed) {
  if (GLO.PrintRunAborted != 1) {
    ui::message(
        "It is recommended to print the INVOICE BATCH SUMMARY.|It details a list of the invoices printed and includes "
        "batch totals etc.||When the printing has finished press OK",
        "Please wait...", ui::Icon::Information);
    ui::message("Has the printing finished?||If not please wait until it's completed.", "Please check...",
                ui::Icon::Question);
    if (fiber::available("Rpt_Tax_InvoiceBatchSummary")) fiber::call("Rpt_Tax_InvoiceBatchSummary", t);
    if (ui::message("Print a matching set of MAILING LABELS?", "LABELS", ui::Icon::Question, ui::Yes | ui::No,
                    ui::Yes) == ui::Yes &&
        fiber::available("Rpt_LabelsMailing"))
      CallWithArgument("Rpt_LabelsMailing", t, 0);
  }
  GLO.RunFlag = 0;
  GLO.ShowOverrideOptions = 0;
  GLO.PRINTDEVICEYN = 0;
  t.CallResponse = completed ? RequestCompleted : RequestCancelled;
}

void runInvoices(fiber::Thread& t, const Twin& twin) {
  TakeRequest(t);
  t.CallResponse = RequestCancelled;
  InvoiceRunOptions options;
  InvoiceValues v;
  v.PRINTDATE = invoiceDate();
  std::uint8_t useOverride = twin.feeFirst ? askFeeChoice() : 0;
  auto& CLB = use<ClubData>(t);
  if (!invoiceClubDetails(CLB, v)) return;
  if (!twin.feeFirst) useOverride = askFeeChoice();
  if (!askOriginals(v)) return;
  auto& INVF = use<INV>(t);
  if (!freshEmailList(INVF)) return;
  auto& LTR = use<Letters>(t);
  auto& MBR = use<Members2>(t);
  FileUses uses(CLB, INVF, LTR, MBR);
  const TemplatePick pick = pickInvoiceTemplate(t, LTR, v, twin.layout != InvoiceLayout::Small);
  if (pick == TemplatePick::Ended) return;
  // Held from Select & Sort to the end, for the summary and the labels.
  std::optional<RunSelectionHold> hold;
  bool completed = false;
  if (pick == TemplatePick::Picked) {
    GLO.ShowOverrideOptions = 1;
    v.titles = defaults().SALUTATIONONOFF == 1;
    InvoicePass pass{t, twin, v, useOverride, hold};
    const PassEnd end = pass.run();
    keepEmailList(INVF);
    if (end == PassEnd::Stopped) return;
    completed = end == PassEnd::Printed;
  }
  keepEmailList(INVF);
  uses.release();
  closeSteps(t, completed);
}

}  // namespace

void Rpt_Tax_Invoices(fiber::Thread& t) { runInvoices(t, kSmall); }

void Rpt_Tax_InvoicesPlus(fiber::Thread& t) { runInvoices(t, kLarge); }

void Rpt_Tax_InvoicesPlusSINGLE(fiber::Thread& t) {
  TakeRequest(t);
  t.CallResponse = RequestCancelled;
  auto& MBR = use<Members2>(t);
  // The member in hand when called is the one invoiced.
  std::int32_t memberNumber = MBR.MemberNumber;
  const std::string title = std::string(MBR.LastName.str()) + "_" + std::to_string(memberNumber);
  InvoiceValues v;
  v.PRINTDATE = invoiceDate();
  auto& CLB = use<ClubData>(t);
  if (!invoiceClubDetails(CLB, v)) return;
  auto& LTR = use<Letters>(t);
  FileUses uses(CLB, LTR, MBR);
  if (pickInvoiceTemplate(t, LTR, v, true) != TemplatePick::Picked) {
    t.CallResponse = RequestCancelled;
    return;
  }
  v.titles = defaults().SALUTATIONONOFF == 1;
  v.ignoreAltName = GLO.FORCEIGNOREALTNAME == 1;
  ReportRun run(t, "Rpt_Tax_InvoicesPlusSINGLE", MBR);
  run.files = {&CLB, &LTR, &MBR};
  run.order = {.key = &Members2::MEMBERNUMBERKEY, .filter = "MBR:MemberNumber = Report:Save::MBR:MemberNumber"};
  run.names.bind("Report:Save::MBR:MemberNumber", expr::Ref::of(&memberNumber));
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.fileLabel = "Members2";
  run.summaryBand.clear();
  run.printerCaption.clear();
  run.firstTaken = [&] { return GLO.PRINTDEVICEYN != 1 || chooseInvoicePrinter(t); };
  const bool exempt = memberTypeExempt(MBR);
  run.record = [&] {
    v.MYPAGENO = 1;
    v.member(MBR, GLO.TYPEFEE.value(), exempt);
  };
  run.beforePages = [&] { noteTemplateCut(run); };
  run.layout = [&] { return invoiceLayout(InvoiceLayout::Single, v, MBR, title); };
  run.run();
}

}  // namespace qv
