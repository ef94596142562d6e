// The printed receipts Rpt_MembersSubReceipts and Rpt_MembersSundryReceipts:
// the paper RECEIPT a member takes away. Not one payment but the member's
// list: every receipt of the file with the member number of the receipt
// current in the calling thread, under the member's name and address, with
// their count and sum and the club's GST identification at the foot. The
// twins differ only in the table below each procedure.
#include <optional>
#include <string>

#include "common/clubrecord.h"
#include "common/globals.h"
#include "common/reportrun.h"
#include "data/club.h"
#include "data/control.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/db/errors.h"
#include "runtime/db/view.h"
#include "runtime/expr/bindings.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"
#include "runtime/ui/dialogs.h"
#include "subscriptions/receiptrules.h"
#include "subscriptions/register.h"

namespace qv {

namespace {

using namespace report;

constexpr int kPageWidth = 8268;  // A4
constexpr int kLeft = 500, kWidth = 7250;
constexpr int kLine = 200;
// The columns of the detail lines.
constexpr int kNumberX = 0, kDateX = 1200, kDescriptionX = 2400, kMethodX = 4700, kAmountX = 5700, kAmountW = 1550;

// What the page shows besides the receipt's own fields, built before each
// line from the thread's member record.
struct ReceiptLocals {
  std::int32_t memberNumber = 0;  // Report:Save:: the number whose receipts print
  std::string CLIPPEDNAME, ADDRESS1, ADDRESS2, ADDRESS3;
  std::string PRINTRCCOUNT, GSTLABEL, GSTNUMBER;
  base::Dec<13, 2> BATCHTOTAL;
  int count = 0;
};

// The fields of one twin's receipt, for its detail line.
struct DetailFields {
  Source number, date, description, method, amount;
};

struct Twin {
  const char *procedure, *progressTitle, *dateCaption, *memberCaption, *saveName, *filter, *fileName;
  bool withTime, withType;
  int address3Chars, totalChars;
};

const Twin kSubs{"Rpt_MembersSubReceipts",
                 "Subscription receipt report ...",
                 "Printed:",
                 "M/No.",
                 "Report:Save::REC:MemberNumber",
                 "REC:MemberNumber = Report:Save::REC:MemberNumber",
                 "SubsRC",
                 false,
                 true,
                 25,
                 12};
const Twin kSundry{"Rpt_MembersSundryReceipts",
                   "Sundry receipt report ...",
                   "Report Created:",
                   "Member No.",
                   "Report:Save::REC2:MemNumber",
                   "REC2:MemNumber = Report:Save::REC2:MemNumber",
                   "SundryRC",
                   true,
                   false,
                   35,
                   11};

std::string picture(char kind, int chars) { return std::string("@") + kind + std::to_string(chars); }

ReportLayout receiptLayout(const Twin& twin, const ReceiptLocals& loc, const DetailFields& d, const Source& memberType,
                           const ReportRun& run) {
  ReportLayout l;
  l.title = "RECEIPT";
  l.pageWidth = kPageWidth;
  l.body = {kLeft, 2700, kWidth, 7800};
  Band& h = l.addBand("header", BandKind::PageHeader, {kLeft, 400, kWidth, 2300});
  h.add(fixedText({0, 0, 3000, 400}, "RECEIPT").withFont({.size = 18, .bold = true}));
  h.add(fixedText({4300, 0, 1200, kLine}, twin.dateCaption));
  h.add(textField({5500, 0, 1000, kLine}, bound(run.RPTDATE), "@D06B"));
  if (twin.withTime) h.add(textField({6500, 0, 750, kLine}, bound(run.RPTTIME), "@T3"));
  h.add(fixedText({0, 600, 2000, kLine}, "Received from...").withFont({.bold = true}));
  // The name ends where the member type begins.
  h.add(textField({300, 850, twin.withType ? 3650 : 4000, kLine}, bound(loc.CLIPPEDNAME), "@s40").shrinks());
  h.add(textField({300, 1050, 4000, kLine}, bound(loc.ADDRESS1), "@s35").shrinks());
  h.add(textField({300, 1250, 4000, kLine}, bound(loc.ADDRESS2), "@s35").shrinks());
  h.add(textField({300, 1450, 4000, kLine}, bound(loc.ADDRESS3), picture('s', twin.address3Chars)).shrinks());
  if (twin.withType) h.add(textField({4000, 850, 1600, kLine}, memberType, "@s15").shrinks());
  h.add(fixedText({5600, 850, 1000, kLine}, twin.memberCaption));
  h.add(textField({6650, 850, 600, kLine}, bound(loc.memberNumber), kMemberNumberPicture));
  const std::pair<int, const char*> captions[] = {
      {kNumberX, "Receipt No."}, {kDateX, "Date"}, {kDescriptionX, "Description"}, {kMethodX, "Method"}};
  for (auto& [x, text] : captions) h.add(fixedText({x, 1850, 1200, kLine}, text).withFont({.bold = true}));
  h.add(fixedText({kAmountX, 1850, kAmountW, kLine}, "Amount").withFont({.bold = true}).aligned(Align::Right));
  h.add(lineControl({0, 2100, kWidth, 0}));

  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 230});
  detail.fit = Fit::Shrink;  // a long description: smaller, then over further lines
  detail.add(textField({kNumberX, 0, 1000, kLine}, d.number, "@n04"));
  detail.add(textField({kDateX, 0, 1100, kLine}, d.date, "@D06B"));
  detail.add(textField({kDescriptionX, 0, 2250, kLine}, d.description, "@s25"));
  detail.add(textField({kMethodX, 0, 1000, kLine}, d.method, "@s8"));
  detail.add(textField({kAmountX, 0, kAmountW, kLine}, d.amount, "@n12.2-").aligned(Align::Right).shrinks());

  Band& totals = l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 550});
  totals.add(lineControl({0, 50, kWidth, 0}));
  totals.add(textField({kNumberX, 150, 2000, kLine}, bound(loc.PRINTRCCOUNT), "@s19"));
  totals.add(fixedText({kMethodX, 150, 900, kLine}, "Total:").withFont({.bold = true}));
  totals.add(
      textField({kAmountX, 150, kAmountW, kLine}, bound(loc.BATCHTOTAL), "@n" + std::to_string(twin.totalChars) + ".2-")
          .aligned(Align::Right)
          .withFont({.bold = true})
          .shrinks());
  totals.add(lineControl({0, 450, kWidth, 0}));

  Band& f = l.addBand("footer", BandKind::PageFooter, {kLeft, 10600, kWidth, 700});
  f.add(textField({0, 0, 6000, kLine}, bound(GLO.ClubName), "@s60").shrinks());
  f.add(lineControl({0, 250, kWidth, 0}));
  f.add(textField({kWidth - 3000, 330, 3000 - (twin.withTime ? 1300 : 0), kLine}, bound(loc.GSTLABEL), "@s25")
            .aligned(Align::Right));
  if (twin.withTime)
    f.add(textField({kWidth - 1300, 330, 1300, kLine}, bound(loc.GSTNUMBER), "@s12").aligned(Align::Right).shrinks());
  return l;
}

// The club's GST identification for the footer; a record that cannot be
// read is said, and the receipt prints with a blank number.
std::optional<std::string> clubGst(fiber::Thread& t) {
  auto& CLB = use<ClubData>(t);
  ClubRead read = ReadClubRecord(CLB);
  if (read == ClubRead::Failed) ui::message(db::lastError().text);
  if (read != ClubRead::Read) return std::nullopt;
  return CLB.GST.str();
}

template <class R>
void printReceipts(fiber::Thread& t, const Twin& twin, db::File<R>& file, const db::KeyDecl& key,
                   const std::int32_t& memberNumber, const DetailFields& d, const Source& memberType,
                   const base::Decimal& amount) {
  auto& MBR = use<Members2>(t);
  ReceiptLocals loc;
  const std::optional<std::string> gst = clubGst(t);
  if (twin.withTime) {
    // The sundry receipt: "GST No." and the number, both blank without a
    // club record.
    loc.GSTLABEL = gst ? "GST No." : "";
    loc.GSTNUMBER = sundryGstNumber(gst.value_or(""));
  } else {
    loc.GSTLABEL = subscriptionGstLine(defaults().GST, gst.value_or(""));
  }
  loc.memberNumber = memberNumber;
  expr::Bindings saved;
  saved.bind(twin.saveName, expr::Ref::of(&loc.memberNumber));

  ReportRun run(t, twin.procedure, file);
  run.title = twin.progressTitle;
  run.fileLabel = twin.fileName;
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;         // the receipts a member is assumed to have
  run.printerCaption.clear();  // the default printer, no dialog
  run.order = {.key = &key, .filter = twin.filter, .rangeEquals = {expr::Ref::of(&loc.memberNumber)}};
  run.view = [&](db::View& v) {
    v.bind(saved);
    return 0;
  };
  run.layout = [&] { return receiptLayout(twin, loc, d, memberType, run); };
  run.record = [&] {
    loc.BATCHTOTAL += amount;
    loc.PRINTRCCOUNT = std::to_string(++loc.count) + " receipts";
    loc.CLIPPEDNAME = printedName(MBR);
    ShownAddress a = printedAddress(MBR);
    loc.ADDRESS1 = a.line1;
    loc.ADDRESS2 = a.line2;
    loc.ADDRESS3 = a.line3;
  };
  run.run();
}

}  // namespace

void Rpt_MembersSubReceipts(fiber::Thread& t) {
  auto& REC = use<SubsRC>(t);
  printReceipts(
      t, kSubs, REC, SubsRC::MEMBERNUMBERKEY, REC.MemberNumber,
      {bound(REC.ReceiptNumber), bound(REC.DatePaid), bound(REC.DESCRIPTION), bound(REC.CashCheque), bound(REC.Amount)},
      bound(REC.MemberType), REC.Amount.value());
}

void Rpt_MembersSundryReceipts(fiber::Thread& t) {
  auto& REC2 = use<SundryRC>(t);
  printReceipts(t, kSundry, REC2, SundryRC::MEMBERNUMBER2KEY, REC2.MemNumber,
                {bound(REC2.RCnumber), bound(REC2.DateProcessed), bound(REC2.Description2), bound(REC2.CashOrCheque),
                 bound(REC2.AMOUNT2)},
                {}, REC2.AMOUNT2.value());
}

}  // namespace qv
