// The receipt listings: one table row per listing and one run that reads
// any row. Every listing prints one line per receipt of its file in its
// order and filter, then (except the cancelled lists) the count and total.
#include "reports/receipts/receiptlistings.h"

#include <cstdint>
#include <string>

#include "common/globals.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/memberlines.h"
#include "data/receipts.h"
#include "data/use.h"
#include "reports/receipts/receiptselection.h"
#include "reports/receipts/statistics.h"
#include "runtime/base/text.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/layout.h"

namespace qv {

using fiber::Thread;

namespace {

// Which receipt file a listing reads. runListing picks the record type from it, and the columns,
// number pictures and key follow.
enum class Book { Subscriptions, Sundry };
// The detail line a listing prints: a listing by selection shows the
// subscription line's member number as "Mem/No." and its amount as the
// sundry line's.
enum class Line { Receipt, ReceiptByName, ByMethod, Cancelled, Selected };
// The key a listing reads in.
enum class Order { Number, Name, Date, Item };
using Selection = ReceiptSelection;

// One row of kListings. Two fields use different marks for "not given": title is tested for null,
// while nothingToPrint is tested by its first character and so must point to a string, even an
// empty one.
struct Listing {
  const char* procedure;
  Book book;
  Order order;
  const char* filter;      // over the record and the bound globals
  const char* title;       // null: the by-method subtitle
  std::int64_t fixedBase;  // 0: the file's record count
  const char* structure;   // the report's name in the printer's queue
  const char* progress;
  Line line;
  const char* nothingToPrint;  // empty: the selection's own message
  Selection selection;         // asked before the run
};

constexpr const char* kNoSubs =
    "There are no Subscription Receipts on file.||Receipts are processed from the 'Browse Members' window.";
constexpr const char* kNoSundry =
    "There are no Sundry Receipts on file.||Receipts are processed from the 'Browse Members' window.";
constexpr const char* kSubsProgress = "Creating a Subscriptions Receipt report ...";
constexpr const char* kSundryProgress = "Creating a Sundry Receipts report ...";
constexpr const char* kGenerating = "Generating Report";

// This table drives both the running and the registration of the listings. Book and filter must
// agree, since the filters name subscription fields with REC: and sundry fields with REC2:. A
// procedure name may stand only once, because the lookup stops at the first match.
constexpr Listing kListings[] = {
    {"Rpt_SubscriptionALLRC", Book::Subscriptions, Order::Number, "", "Subscription receipts", 0, "Subs RC",
     kSubsProgress, Line::Receipt, kNoSubs, Selection::None},
    {"Rpt_SubscriptionALLByName", Book::Subscriptions, Order::Name, "", "Subscription receipts by name.", 0, "Subs RC",
     kSubsProgress, Line::ReceiptByName, kNoSubs, Selection::None},
    {"Rpt_SubscriptionBySelPaymentType", Book::Subscriptions, Order::Number, "REC:CashCheque = GLO:PaymentMethod",
     nullptr, 800, "Cash Only", kGenerating, Line::ByMethod,
     "There are currently no subscription receipts|for the selected payment type.", Selection::Method},
    {"Rpt_SubscriptionCancelledRC", Book::Subscriptions, Order::Number, "REC:CashCheque = 'n/a'",
     "Cancelled subscription receipts", 400, "Cancelled Subscription RC", kGenerating, Line::Cancelled,
     "There are currently no cancelled subscription receipts.", Selection::None},
    {"Rpt_SundryALLRC", Book::Sundry, Order::Number, "", "Sundry receipts", 0, "Receipts (non subscription)",
     kSundryProgress, Line::Receipt, kNoSundry, Selection::None},
    {"Rpt_SundryALLRCbyName", Book::Sundry, Order::Name, "", "Sundry receipts", 0, "Receipts (non subscription)",
     kSundryProgress, Line::Receipt, kNoSundry, Selection::None},
    {"Rpt_SundryBySelPaymentType", Book::Sundry, Order::Number, "REC2:CashOrCheque = GLO:PaymentMethod", nullptr, 800,
     "Receipts (non subscription)", kGenerating, Line::Receipt,
     "There are currently no sundry receipts|for the selected payment type.", Selection::Method},
    {"Rpt_SundryCancelledRC", Book::Sundry, Order::Number, "REC2:CashOrCheque = 'n/a'", "Cancelled sundry receipts",
     400, "Cancelled Sundry RC", kGenerating, Line::Cancelled, "There are currently no cancelled sundry receipts.",
     Selection::None},
    // The listings by selection: the range and date ones end at once when
    // their window is cancelled.
    {"Rpt_SubscriptionRangeRC", Book::Subscriptions, Order::Number,
     "REC:ReceiptNumber >= GLO:PrintFromPage AND REC:ReceiptNumber <= GLO:PrintToPage",
     "Subscription receipts. (selected range only)", 500, "Subs RC", kSubsProgress, Line::Selected, "",
     Selection::NumberRange},
    {"Rpt_SundryRangeRC", Book::Sundry, Order::Number,
     "REC2:RCnumber >= GLO:PrintFromPage AND REC2:RCnumber <= GLO:PrintToPage",
     "Sundry receipts. (selected range only)", 500, "Receipts (non subscription)", kSundryProgress, Line::Receipt, "",
     Selection::NumberRange},
    {"Rpt_SubsDateRangeRC", Book::Subscriptions, Order::Date,
     "REC:DatePaid >= GLO:FromDate AND REC:DatePaid <= GLO:ToDate", "Subscription receipts. (selected date range only)",
     500, "Subs RC", kSubsProgress, Line::Selected, "", Selection::DateRange},
    {"Rpt_SundryDateRangeRC", Book::Sundry, Order::Date,
     "REC2:DateProcessed >= GLO:FromDate AND REC2:DateProcessed <= GLO:ToDate",
     "Sundry receipts. (selected date range only)", 500, "Receipts (non subscription)", kSundryProgress, Line::Receipt,
     "", Selection::DateRange},
    {"Rpt_SubscriptionRCByType", Book::Subscriptions, Order::Number,
     "CLIP(REC:MemberType)=CLIP(GLO:GetForReportFilter)", "Subscription receipts. (for a selected member type only)",
     500, "Subs RC", kSubsProgress, Line::Selected, "", Selection::MemberType},
    {"Rpt_SundryBySelectedItem", Book::Sundry, Order::Item, "CLIP(REC2:Description2)=CLIP(GLO:GetForReportFilter)",
     "Sundry receipts for a selected item", 500, "Receipts (non subscription)", kSundryProgress, Line::Receipt, "",
     Selection::Item},
};

// Exact match on the procedure name. The reference points into the constant table and stays valid
// for the whole program. An unknown name throws instead of giving an empty row, so a misspelling
// shows when the listing is started.
const Listing& listing(std::string_view procedure) {
  for (const Listing& l : kListings)
    if (procedure == l.procedure) return l;
  throw std::logic_error("no receipt listing " + std::string(procedure));
}

// The fields of either receipt file that a line reads.
struct ReceiptFields {
  // These are references into the file's record, so one ReceiptFields made before the run shows
  // whichever receipt was read last. The types must be exactly those of the file's fields: a
  // converted value would be a temporary, gone before the reference is used.
  const std::int32_t& number;
  const base::Date& date;
  const std::int32_t& memberNumber;
  const base::FixedText<40>& name;
  // Already a bound source rather than a reference, so the two files' fields may differ in type
  // here.
  report::Source typeOrItem;  // the member type, or the sundry item
  const base::FixedText<8>& method;
  const base::Dec<11, 2>& amount;
};

// The values are matched to the members of ReceiptFields by position. The receipt number and the
// member number have the same type, so swapping them would compile and print each in the other's
// column.
ReceiptFields fields(const db::File<SubsRC>& f) {
  return {f.ReceiptNumber, f.DatePaid, f.MemberNumber, f.MemberName, report::bound(f.MemberType),
          f.CashCheque,    f.Amount};
}
ReceiptFields fields(const db::File<SundryRC>& f) {
  return {f.RCnumber,     f.DateProcessed, f.MemNumber, f.MemName, report::bound(f.Description2),
          f.CashOrCheque, f.AMOUNT2};
}

// The report's own values of one run.
struct Locals {
  base::FixedText<35> CLIPMEMBER;
  // Starts at zero with two decimals, and run.record adds each receipt's amount. The cancelled
  // lists leave it at zero.
  base::Decimal BATCHTOTAL = base::Decimal::fromUnits(0, 2);
  std::int32_t count = 0;
  base::FixedText<19> PRINTRCCOUNT;  // any count whole: "2147483647 receipts"
  base::FixedText<55> RPTHEADER;
  base::FixedText<35> FROMTOSTRG;
};

constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);

// A heading and the field beneath it share one position, width and alignment, so they cannot drift
// apart. A column with an empty source prints its heading only.
struct Column {
  const char* heading;
  int x, width;
  report::Source source;
  const char* picture;
  bool right = false;
  report::Align align() const { return right ? report::Align::Right : report::Align::Left; }
};

// The cancelled form is tested first and serves both books. After that a sundry listing has a
// single form whatever its Line, and only subscription listings vary further by Line.
std::vector<Column> lineColumns(const Listing& l, const ReceiptFields& r, const Locals& loc) {
  using report::bound;
  if (l.line == Line::Cancelled) {
    const char* numberPicture = l.book == Book::Sundry ? "@N04_" : "@N04";
    // Reason has no source and must stay last: listingLayout takes the last column as the place
    // for the handwriting line.
    return {{"Receipt", 0, 700, bound(r.number), numberPicture},
            {"Date", 800, 1100, bound(r.date), "@D017B"},
            {"No.", 2000, 600, bound(r.memberNumber), kMemberNumberPicture},
            {"Name", 2700, 2300, bound(loc.CLIPMEMBER), "@s25"},
            {"Reason", 5100, 2100, {}, nullptr}};
  }
  if (l.book == Book::Sundry) {
    return {{"RC", 0, 550, bound(r.number), "@N04_"},
            {"Date", 600, 1050, bound(r.date), "@D017B"},
            {"Mem/No.", 1700, 600, bound(r.memberNumber), kMemberNumberPicture},
            {"Name", 2350, 2150, bound(loc.CLIPMEMBER), "@s35"},
            {"Description", 4550, 1550, r.typeOrItem, "@S25"},
            {"Method", 6150, 550, bound(r.method), "@S8"},
            {"Amount", 6700, 550, bound(r.amount), "@N11.2-", true}};
  }
  // By method, the name comes straight from the record instead of CLIPMEMBER, so a receipt of zero
  // amount shows no "* Cancelled - " before its name there.
  const bool byMethod = l.line == Line::ByMethod;
  // Chooses both the number heading and the amount picture. A Selected line gets "Mem/No." and
  // "@N11.2-"; a ReceiptByName line gets "M/No." and "@N_11.2-".
  const bool sundryAmount = byMethod || l.line == Line::Selected;
  return {{"RC", 0, 450, bound(r.number), "@N04"},
          {"Date", 500, 850, bound(r.date), l.line == Line::ReceiptByName ? "@D06B" : "@D017B"},
          // Room for the 35 characters of a cancelled receipt's name.
          {"Name", 1400, 2350, byMethod ? bound(r.name) : bound(loc.CLIPMEMBER), byMethod ? "@s30" : "@s35"},
          {"Type", 3800, 1000, r.typeOrItem, "@s15"},
          {sundryAmount ? "Mem/No." : "M/No.", 4850, 600, bound(r.memberNumber), kMemberNumberPicture},
          {"Method", 5500, 650, bound(r.method), "@S8"},
          {"Amount", 6200, 1050, bound(r.amount), sundryAmount ? "@N11.2-" : "@N_11.2-", true}};
}

report::ReportLayout listingLayout(const Listing& l, const ReceiptFields& r, const Locals& loc,
                                   const ReceiptChoice& choice, ReportRun& run) {
  using namespace report;
  ReportLayout layout;
  PageFrame frame(layout, run, {}, l.structure);
  const int width = frame.width();
  // The bands live in one vector: each is filled before the next is added.
  Band& head = frame.header(1150);
  frame.created(head);
  frame.clubName(head, {0, 260, width, 220});
  Font titleFont{.size = 14, .color = kNavy};
  // A range or period shares the title line: the title gives it room.
  const bool selectionShown = l.selection == Selection::NumberRange || l.selection == Selection::DateRange;
  // Only the number and date ranges take space from the title, and their title drops from size 14
  // to 12. Listings by method, member type or item keep the full width.
  const int titleWidth = selectionShown ? width - kReceiptSelectionWidth : width;
  if (selectionShown) titleFont.size = 12;
  // Without a fixed title the line is a field on RPTHEADER, which run.record fills for
  // Selection::Method only. A row with a null title and another selection would print this line
  // blank.
  if (l.title)
    frame.title(head, {0, 540, titleWidth, 320}, l.title, titleFont);
  else
    head.add(textField({0, 540, width, 320}, bound(loc.RPTHEADER), "@s55").withFont(titleFont));
  receiptSelectionText(head, l.selection, titleWidth, 600, width, loc.FROMTOSTRG, choice);
  const std::vector<Column> columns = lineColumns(l, r, loc);
  for (const Column& c : columns)
    head.add(fixedText({c.x, 900, c.width, 200}, c.heading).withFont({.bold = true}).aligned(c.align()));
  frame.rule(head, 1120);

  Band& foot = frame.footer(350);
  // The cancelled lists have no summary band, and run.record returns before counting for them, so
  // their count comes from the engine and stands in the page footer.
  if (l.line == Line::Cancelled) {
    // The engine's count of every line printed since the start of the run.
    int lines = layout.addTotal(Total::count());
    foot.add(totalField({0, 100, 700, 200}, lines, l.book == Book::Sundry ? "@N04_" : "@N04"));
    foot.add(fixedText({750, 100, 2000, 200}, "Cancelled receipts"));
  }
  frame.pageNumber(foot, {width - 1500, 100, 1500, 200});
  frame.body(1650);

  Band& detail = layout.addBand("detail", BandKind::Detail, {0, 0, 0, 220});
  // A long name, type or item takes a smaller size, then goes on over
  // further lines of its column at that size; an amount keeps to its line.
  detail.fit = Fit::Shrink;
  for (const Column& c : columns) {
    // Skips the Reason column, whose heading has already been added above.
    if (!c.source) continue;
    Control field = textField({c.x, 0, c.width, 200}, c.source, c.picture).aligned(c.align());
    if (c.right) field.shrinks();
    detail.add(std::move(field));
  }
  if (l.line == Line::Cancelled) {
    // The reason is written by hand on the printed page.
    const Column& reason = columns.back();
    // The line runs from 5100 to 7200, the width of the Reason column, at 180 in a band 220 high.
    detail.add(lineControl({reason.x, 180, reason.width, 0}));
    return layout;
  }

  // The count and the total are running values in the locals. By the time this band prints after
  // the last receipt, they hold the figures of the whole run.
  Band& summary = layout.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 500});
  summary.add(lineControl({0, 50, width, 0}));
  summary.add(textField({0, 120, 2000, 200}, bound(loc.PRINTRCCOUNT), "@s19"));
  summary.add(fixedText({width - 2500, 120, 800, 200}, "Total:").withFont({.bold = true}));
  summary.add(textField({width - 1700, 120, 1700, 200}, bound(loc.BATCHTOTAL), "@N14.2-").aligned(Align::Right));
  summary.add(lineControl({0, 400, width, 0}));
  return layout;
}

// The pointer is there only to choose the overload by record type; it is null and is not read.
// Subscriptions have no case for Item, so that order would fall back to the receipt number key.
const db::KeyDecl* keyOf(Order order, const SubsRC*) {
  switch (order) {
    case Order::Name:
      return &SubsRC::BYMEMNAMEKEY;
    case Order::Date:
      return &SubsRC::DATEPAIDSUB;
    default:
      return &SubsRC::ReceiptNumberKey;
  }
}
// The sundry file does have a key for Item, so only Number reaches the default here.
const db::KeyDecl* keyOf(Order order, const SundryRC*) {
  switch (order) {
    case Order::Name:
      return &SundryRC::BYMEMNAME2KEY;
    case Order::Date:
      return &SundryRC::DATEPAID2KEY;
    case Order::Item:
      return &SundryRC::DESCRIPTION2KEY;
    default:
      return &SundryRC::RECEIPTNUMBER2KEY;
  }
}

template <class R>
void runListing(Thread& t, const Listing& l) {
  // A false answer ends the listing before the file is taken into use or a run is made.
  // endReceiptSelection is then not called either.
  if (!askReceiptSelection(t, l.selection)) return;
  // Taken once, after the selection has been asked, and used from here on for the messages, the
  // filter's names, the layout and the subtitle, so that they agree with each other.
  const ReceiptChoice choice = ReceiptChoice::taken();
  auto& file = use<R>(t);
  // The record fields, the locals and the choice are captured by reference in the functions given
  // to the run below. They stay valid because run.run() is called and finishes inside this
  // function.
  ReceiptFields r = fields(file);
  Locals loc;
  const bool subscriptions = l.book == Book::Subscriptions;
  ReportRun run(t, l.procedure, file);
  run.title = l.progress;
  run.fileLabel = subscriptions ? "SubsRC" : "SundryRC";
  run.nothingToPrint = l.nothingToPrint;
  // A row with 0 leaves the run's own progress base as it is.
  if (l.fixedBase > 0) {
    run.progressBase = ProgressBase::Fixed;
    run.fixedBase = l.fixedBase;
  }
  // Goes together with listingLayout, which returns before adding a summary band for a cancelled
  // list. A change to one needs the same change to the other.
  if (l.line == Line::Cancelled) run.summaryBand.clear();
  // An empty text in the table leaves the wording to the selection. This has to come after
  // nothingToPrint was set from the row above, or the row's empty text would replace it.
  if (!*l.nothingToPrint) receiptNothingToPrint(l.selection, choice, run);
  if (l.selection == Selection::NumberRange) loc.FROMTOSTRG = receiptRangeText(choice);
  // The filters refer to values such as GLO:FromDate and GLO:PaymentMethod by name, so the names
  // must be bound before the run starts.
  choice.bind(run.names);
  // A receipt with a blank name is not in the name keys.
  std::string filter = l.filter;
  // This replaces the row's filter instead of adding to it, so a listing in name order cannot have
  // a condition of its own. Both such rows leave theirs empty.
  if (l.order == Order::Name) filter = subscriptions ? "CLIP(REC:MemberName) <> ''" : "CLIP(REC2:MemName) <> ''";
  run.order = {.key = keyOf(l.order, static_cast<const R*>(nullptr)), .filter = filter};
  run.layout = [&] { return listingLayout(l, r, loc, choice, run); };
  run.record = [&] {
    // A cancelled line needs only its name, cut to the 25 characters of its column. The mark is
    // left off because the whole list is of cancelled receipts.
    if (l.line == Line::Cancelled) {
      loc.CLIPMEMBER = receiptLineName(r.name.str(), 25, false);
      return;
    }
    loc.BATCHTOTAL += r.amount.value();
    // The count goes up before its text is made, so the text includes the current receipt: the
    // second one gives "2 receipts".
    loc.PRINTRCCOUNT = receiptCountText(++loc.count);
    // A subscription receipt with a zero amount is marked as cancelled in front of its name. A
    // sundry receipt of zero is not marked.
    loc.CLIPMEMBER = receiptLineName(r.name.str(), 35, subscriptions && r.amount.value().isZero());
    if (l.selection == Selection::Method) {
      // The choice does not change during the run, so each receipt gives the same subtitle. A
      // method without a subtitle leaves RPTHEADER blank.
      std::string subtitle = methodSubtitle(choice.paymentMethod.str(), subscriptions);
      if (!subtitle.empty()) loc.RPTHEADER = subtitle;
    }
  };
  run.run();
  endReceiptSelection(l.selection);
}

// Turns the row's book, known only at run time, into the record type the template needs. The row
// itself is passed on, so the name is looked up once per start.
void runListing(Thread& t, std::string_view procedure) {
  const Listing& l = listing(procedure);
  if (l.book == Book::Subscriptions)
    runListing<SubsRC>(t, l);
  else
    runListing<SundryRC>(t, l);
}

}  // namespace

// Cuts the name to its column first, then cuts again after the mark is added. "* Cancelled - "
// takes 14 of the 35 characters, which leaves at most 21 for the name. An unmarked name cut to 25
// passes the second cut unchanged.
std::string receiptLineName(const std::string& stored, std::size_t width, bool cancelled) {
  std::string name = cutName(base::clip(stored), width);
  if (cancelled) name = "* Cancelled - " + name;
  return cutName(name, 35);
}

std::string receiptCountText(int count) { return std::to_string(count) + " receipts"; }

// The method must equal a code exactly, capitals included: "eftpos" matches and "Eftpos" does not.
// A method outside the table gives an empty string, which the caller takes as no subtitle.
std::string methodSubtitle(const std::string& method, bool subscriptions) {
  struct Row {
    const char *code, *subs, *sundry;
  };
  static constexpr Row kRows[] = {
      {"Cash", "Subscription cash receipt transactions only", "Sundry cash receipt transactions only"},
      {"Cheque", "Subscription cheque receipt transactions only", "Sundry cheque receipt transactions only"},
      {"eftpos", "Subscription eftpos only subscription receipts", "Sundry eftpos only subscription receipts"},
      {"Cr/Card", "Subscription credit card receipt transactions only", "Sundry credit card receipt transactions only"},
      {"DP", "Subscription direct credit receipt transactions only", "Sundry direct credit receipt transactions only"},
      {"Other", "'Other' types of Subscription receipt transactions only",
       "'Other' types of Sundry receipt transactions only"},
  };
  for (const Row& row : kRows)
    if (method == row.code) return subscriptions ? row.subs : row.sundry;
  return {};
}

// These functions are for callers that start a listing directly. Each passes its own name, which
// must be spelled as in kListings. The range, date, member type and item listings have no such
// function and are started through the registry.
void Rpt_SubscriptionALLRC(Thread& t) { runListing(t, "Rpt_SubscriptionALLRC"); }
void Rpt_SubscriptionALLByName(Thread& t) { runListing(t, "Rpt_SubscriptionALLByName"); }
void Rpt_SubscriptionBySelPaymentType(Thread& t) { runListing(t, "Rpt_SubscriptionBySelPaymentType"); }
void Rpt_SubscriptionCancelledRC(Thread& t) { runListing(t, "Rpt_SubscriptionCancelledRC"); }
void Rpt_SundryALLRC(Thread& t) { runListing(t, "Rpt_SundryALLRC"); }
void Rpt_SundryALLRCbyName(Thread& t) { runListing(t, "Rpt_SundryALLRCbyName"); }
void Rpt_SundryBySelPaymentType(Thread& t) { runListing(t, "Rpt_SundryBySelPaymentType"); }
void Rpt_SundryCancelledRC(Thread& t) { runListing(t, "Rpt_SundryCancelledRC"); }

void registerReceiptReports() {
  // The stored function keeps only the pointer to the name, which is a string literal and so
  // outlives this loop. The row is looked up again at each start.
  for (const Listing& l : kListings)
    fiber::registerProcedure(l.procedure, [name = l.procedure](Thread& t) { runListing(t, name); });
  // The procedures from here on are not rows of kListings, so the loop does not reach them and
  // they are registered separately.
  fiber::registerProcedure("Win_SelectRptReceiptMethod", Win_SelectRptReceiptMethod);
  fiber::registerProcedure("Rpt_MemNoSubsPaid", Rpt_MemNoSubsPaid);
  registerReceiptSelectionWindows();
  registerStatistics();
}

}  // namespace qv
