// Rpt_TaxStatement: one member's subscription account, called from the
// member's subscription receipts window: the receipts of the member's
// number, what they total, the fee and the balance due with its GST, the
// club's tax number and a remittance slip. It warns about missing club
// details and a zero GST but prints all the same.
#include <string>
#include <tuple>

#include "common/audit.h"
#include "common/clubrecord.h"
#include "common/codes.h"
#include "common/globals.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/gst.h"
#include "data/memberlines.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"
#include "runtime/ui/dialogs.h"
#include "subscriptions/register.h"
#include "subscriptions/taxinvoicerules.h"
#include "subscriptions/taxinvoices.h"

namespace qv {

namespace {

using namespace report;

// One instance lives in Rpt_TaxStatement for the whole run and goes by reference to the layout and
// the callbacks. BATCHTOTAL and count add up over the receipts; balance, GST and subtotal are
// worked out afresh at each receipt, so the values left by the last one are the final ones.
struct StatementLocals {
  base::Date RPTDATE = 0;
  base::FixedText<35> CLUBGSTSTRG;
  base::FixedText<35> POSTALADD1, POSTALADD2;
  base::FixedText<40> POSTTOWN;
  base::FixedText<40> CLIPPEDNAME;
  base::FixedText<35> ADDRESS1, ADDRESS2, ADDRESS3;
  base::Decimal BATCHTOTAL = base::Decimal::fromUnits(0, 2);
  std::int32_t count = 0;
  base::FixedText<19> PRINTRCCOUNT;  // any count whole: "2147483647 receipts"
  base::Decimal BALANCEDUE = base::Decimal::fromUnits(0, 2);
  base::Decimal GST = base::Decimal::fromUnits(0, 2);
  base::FixedText<35> GSTSTRG;
  base::Decimal SUBTOTAL = base::Decimal::fromUnits(0, 2);
  base::FixedText<11> MEMNUM;  // any member number whole, its sign too
  base::FixedText<15> TYPESTRG;
  base::Decimal fee = base::Decimal::fromUnits(0, 2);
};

// Positions in the bands are millimetres, counted from the band's own top. The right-hand edges
// meet at 196: the rules are 14 + 182, the amounts 169 + 27, the date 140 + 56. A changed x needs
// its width changed too.
Rect at(double x, double y, double w, double h) { return {mm(x), mm(y), mm(w), mm(h)}; }

// The balance goes below zero when the receipts come to more than the fee, so the picture keeps a
// place for a minus.
constexpr const char* kAmount = "@N10.2-";

// The member's number and type come straight from the receipt record here, while the footer takes
// the text copies MEMNUM and TYPESTRG that the record callback fills. Name and address come from
// loc in both.
void statementHeader(ReportLayout& l, StatementLocals& loc, const SubsRC& REC) {
  Band& h = l.addBand("header", BandKind::PageHeader, {0, 0, kA4Width, mm(88)});
  const Font bold{.bold = true};
  h.add(fixedText(at(140, 10, 56, 9), "STATEMENT").withFont({.size = 18, .bold = true}).aligned(Align::Right));
  h.add(textField(at(14, 10, 120, 7), bound(GLO.ClubName), "@s60")
            .withFont({.size = 12, .bold = true})
            .shrinks(kSmallestOnForm));
  h.add(textField(at(14, 17, 120, 5), bound(loc.CLUBGSTSTRG), "@s35"));
  h.add(textField(at(140, 20, 56, 5), bound(loc.RPTDATE), "@D18B").aligned(Align::Right));
  const Source member[] = {bound(loc.CLIPPEDNAME), bound(loc.ADDRESS1), bound(loc.ADDRESS2), bound(loc.ADDRESS3)};
  for (int i = 0; i < 4; ++i) h.add(textField(at(20, 38 + 5 * i, 100, 5), member[i], "@s40").shrinks(kSmallestOnForm));
  h.add(fixedText(at(140, 38, 25, 5), "Member No.").withFont(bold));
  h.add(textField(at(166, 38, 30, 5), bound(REC.MemberNumber), kMemberNumberPicture));
  h.add(textField(at(140, 43, 56, 5), bound(REC.MemberType), "@s15").shrinks(kSmallestOnForm));
  // Each x repeats that of its column in the detail band (28, 55, 92), so a column has to be moved
  // in both places.
  const std::pair<double, const char*> headings[] = {{28, "Receipt No."}, {55, "Date"}, {92, "Description"}};
  for (auto [x, text] : headings) h.add(fixedText(at(x, 78, 30, 5), text).withFont(bold));
  h.add(fixedText(at(169, 78, 27, 5), "Amount").withFont(bold).aligned(Align::Right));
  h.add(lineControl(at(14, 84, 182, 0)));
}

void statementFooter(ReportLayout& l, StatementLocals& loc) {
  Band& f = l.addBand("footer", BandKind::PageFooter, {0, mm(230), kA4Width, mm(62)});
  const Font small{.size = 8};
  f.add(fixedText(at(4, 0, 10, 4), "cut >").withFont(small));
  f.add(lineControl(at(14, 2, 190, 0)).dashedLine());
  f.add(fixedText(at(14, 5, 150, 5), "Statement remittance slip  -  Please detach and return with your payment.")
            .withFont(small));
  f.add(fixedText(at(110, 12, 30, 5), "Balance due   $").withFont({.bold = true}));
  f.add(textField(at(140, 12, 28, 5), bound(loc.BALANCEDUE), kAmount).aligned(Align::Right));
  f.add(fixedText(at(110, 18, 40, 5), "Paid: __________"));
  f.add(fixedText(at(150, 18, 46, 4), "Please write the amount paid").withFont(small));
  const Source club[] = {bound(GLO.ClubName), bound(loc.POSTALADD1), bound(loc.POSTALADD2), bound(loc.POSTTOWN)};
  for (int i = 0; i < 4; ++i) f.add(textField(at(14, 12 + 5 * i, 90, 5), club[i], "@s60").shrinks(kSmallestOnForm));
  const Source member[] = {bound(loc.CLIPPEDNAME), bound(loc.ADDRESS1), bound(loc.ADDRESS2), bound(loc.ADDRESS3)};
  // The lines start at 26, 31, 36 and 41 mm and the last ends at 46, just above the type and
  // number at 47. A fifth line would print over them.
  for (int i = 0; i < 4; ++i) f.add(textField(at(110, 26 + 5 * i, 86, 5), member[i], "@s40").shrinks(kSmallestOnForm));
  f.add(textField(at(110, 47, 35, 5), bound(loc.TYPESTRG), "@s15").shrinks(kSmallestOnForm));
  f.add(fixedText(at(146, 47, 25, 5), "Member No."));
  f.add(textField(at(172, 47, 20, 5), bound(loc.MEMNUM), "@s11").shrinks(kSmallestOnForm));
}

ReportLayout statementLayout(StatementLocals& loc, const SubsRC& REC, std::string title) {
  ReportLayout l;
  l.title = std::move(title);
  l.font = Font{.face = "Arial", .size = 10};
  // The body runs from 90 to 228 mm, between the header's end at 88 and the footer's start at 230.
  // Making either band taller means changing this too, or receipts would run into it.
  l.body = {0, mm(90), kA4Width, mm(138)};
  statementHeader(l, loc, REC);
  statementFooter(l, loc);
  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, mm(6)});
  d.add(textField(at(28, 0, 25, 5), bound(REC.ReceiptNumber), "@N04"));
  d.add(textField(at(55, 0, 30, 5), bound(REC.DatePaid), "@D17B"));
  // A long description goes on over further lines.
  d.add(textField(at(92, 0, 70, 5), bound(REC.DESCRIPTION), "@s25").wraps());
  d.add(textField(at(169, 0, 27, 5), bound(REC.Amount), kAmount).aligned(Align::Right));

  Band& s = l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, mm(52)});
  const Font bold{.bold = true};
  s.add(lineControl(at(14, 1, 182, 0)));
  s.add(textField(at(14, 3, 35, 5), bound(loc.PRINTRCCOUNT), "@s19").shrinks(kSmallestOnForm));
  // The table holds pointers so that bound is given the fields of loc themselves, not copies that
  // would be gone when this function returns.
  const std::tuple<double, const char*, const base::Decimal*> line[] = {
      {40, "Sub Total:", &loc.SUBTOTAL}, {96, "GST:", &loc.GST}, {150, "Total:", &loc.BATCHTOTAL}};
  // A label takes 22 mm and its figure the next 24: for x = 150 the figure lies from 172 to 196,
  // ending level with the amount column.
  for (auto [x, label, value] : line) {
    s.add(fixedText(at(x, 3, 22, 5), label).withFont(bold));
    s.add(textField(at(x + 22, 3, 24, 5), bound(*value), kAmount).aligned(Align::Right));
  }
  s.add(lineControl(at(14, 10, 182, 0)));
  // The two terms of the balance, fee and receipts; their difference stands below the short rule
  // at 26 mm.
  const std::pair<const char*, const base::Decimal*> sums[] = {{"Subscription", &loc.fee}, {"Paid", &loc.BATCHTOTAL}};
  for (int i = 0; i < 2; ++i) {
    s.add(fixedText(at(130, 14 + 6 * i, 36, 5), sums[i].first));
    s.add(textField(at(169, 14 + 6 * i, 27, 5), bound(*sums[i].second), kAmount).aligned(Align::Right));
  }
  s.add(lineControl(at(169, 26, 27, 0)));
  s.add(textField(at(14, 28, 100, 5), bound(loc.GSTSTRG), "@s35"));
  s.add(fixedText(at(130, 28, 36, 5), "Balance due").withFont(bold));
  s.add(textField(at(169, 28, 27, 5), bound(loc.BALANCEDUE), kAmount).withFont(bold).aligned(Align::Right));
  return l;
}

// The club's block and tax number; the warnings say what is missing and
// the statement prints all the same.
void statementClub(db::File<ClubData>& CLB, StatementLocals& loc) {
  // Neither a missing record nor a failed read returns early: each only shows its message, and the
  // block below is still built from CLB. The tax number is tested after that as well, so two
  // messages can follow one another.
  const ClubRead read = ReadClubRecord(CLB);
  if (read == ClubRead::None)
    ui::message(
        "Your GST/ABN number is required on a Statement.||Select 'Maintenance' > 'Club Details' to insert this and "
        "your clubs address etc.",
        "WARNING!", ui::Icon::Exclamation);
  else if (read == ClubRead::Failed)
    ui::message(LastFileErrorText(), {}, ui::Icon::Stop);
  const ClubBlock block = clubBlock(CLB);
  loc.POSTALADD1 = block.postal1;
  loc.POSTALADD2 = block.postal2;
  loc.POSTTOWN = block.postTown;
  loc.CLUBGSTSTRG = taxNumberLine(GLO.GST.value(), CLB.GST.str());
  if (!taxNumberValid(CLB.GST.str()))
    ui::message(
        "Your GST/ABN number is required on a Statement.||Select 'Maintenance' > 'Club Details' then the 'Change' "
        "|button to add your GST/ABN number.",
        "WARNING!", ui::Icon::Exclamation);
}

// "Mr John Smith", whatever the defaults say about titles; the town line
// without the state, moved up into a blank second line.
void statementMember(const Members2& m, StatementLocals& loc) {
  // The space belongs to the title, so a member without one gets "John Smith" with no leading
  // blank.
  std::string name = m.SALUTATION.empty() ? std::string() : std::string(m.SALUTATION.str()) + " ";
  loc.CLIPPEDNAME = name + std::string(m.FirstName.str()) + " " + std::string(m.LastName.str());
  loc.ADDRESS1 = m.ADDRESS.str();
  loc.ADDRESS2 = m.ADDRESS2.str();
  loc.ADDRESS3 = std::string(m.CITY.str()) + " " + std::string(m.ZIPCODE.str());
  // With a blank second line, "Springfield 1234" moves from line three to line two and line three
  // is emptied, leaving no gap inside the address. A blank first line is not closed up.
  if (loc.ADDRESS2.empty()) {
    loc.ADDRESS2 = loc.ADDRESS3;
    loc.ADDRESS3 = "";
  }
}

}  // namespace

// The caller must leave its receipt and member in this thread's buffers: the member number is
// taken from REC, and the name, address and exemption from MBR. GLO.TYPEFEE must already hold the
// fee.
void Rpt_TaxStatement(fiber::Thread& t) {
  TakeRequest(t);
  auto& CLB = use<ClubData>(t);
  auto& REC = use<SubsRC>(t);
  auto& MBR = use<Members2>(t);
  StatementLocals loc;
  statementClub(CLB, loc);
  // Copied before the run, because reading receipts replaces what REC holds. The filter compares
  // each record with this copy; tested against the buffer itself it would always match.
  std::int32_t memberNumber = REC.MemberNumber;
  // Gives a title such as "Smith_1234" to the layout; the run's own title is set separately below.
  const std::string title = std::string(MBR.LastName.str()) + "_" + std::to_string(MBR.MemberNumber);
  loc.fee = GLO.TYPEFEE.value();
  const base::Decimal rate = GLO.GST.value();
  const bool exempt = memberTypeExempt(MBR);

  ReportRun run(t, "Rpt_TaxStatement", REC);
  run.title = "Processing ...";
  run.order = {.key = &SubsRC::MEMBERNUMBERKEY, .filter = "REC:MemberNumber = Report:Save::REC:MemberNumber"};
  // The filter's name refers to the local variable by address, so memberNumber has to stay in
  // scope and unchanged until run.run() returns.
  run.names.bind("Report:Save::REC:MemberNumber", expr::Ref::of(&memberNumber));
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.fileLabel = "SubsRC";
  run.printerCaption.clear();  // the printer chosen before the pages
  run.opened = [&] { loc.RPTDATE = invoiceDate(); };
  run.firstTaken = [&] { return chooseInvoicePrinter(t); };
  // Called once for each receipt of the member. The order matters: the receipt is added to the
  // total first, then the balance is taken from the total, and the GST from the balance.
  run.record = [&] {
    loc.BATCHTOTAL += REC.Amount.value();
    ++loc.count;
    loc.PRINTRCCOUNT = std::to_string(loc.count) + " receipts";
    // A running figure: with a fee of 100.00 and receipts of 30.00 and 20.00 it is 70.00 after the
    // first and 50.00 after the second. A cancelled receipt has amount 0 and changes only the
    // count.
    loc.BALANCEDUE = loc.fee - loc.BATCHTOTAL;
    // The GST is that of the balance still due, not of the whole fee or of the receipts, which is
    // also what the GSTSTRG wording says.
    const GstBreakdown gst = FeeGst(loc.BALANCEDUE, exempt, rate);
    loc.GST = gst.gst;
    loc.SUBTOTAL = gst.net.round(2);
    loc.GSTSTRG = "GST contents of balance:  " + plainAmount(loc.GST);
    loc.MEMNUM = std::to_string(REC.MemberNumber);
    loc.TYPESTRG = REC.MemberType;
    statementMember(MBR, loc);
  };
  run.layout = [&] { return statementLayout(loc, REC, title); };
  run.run();
  // Kept from before the warning and put back after it, so that the caller gets the report's
  // response whatever the message box does to it.
  const int response = t.CallResponse;
  // A type exempt from GST owes none: no warning about the rate.
  if (!exempt && !loc.BALANCEDUE.isZero() && loc.GST.isZero())
    ui::message("The GST amount was ZERO! - Is this correct?||Your GST rate is set under File > Program Defaults.",
                "WARNING!", ui::Icon::Exclamation);
  t.CallResponse = response;
}

}  // namespace qv
