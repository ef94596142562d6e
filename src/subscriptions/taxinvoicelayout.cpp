// The printed tax invoice: one page per member, the small run's and the
// large run's arrangement. Places are given in millimetres from the corner
// of the band they stand in.
#include "common/globals.h"
#include "common/reportframe.h"
#include "data/memberlines.h"
#include "runtime/report/layout.h"
#include "subscriptions/taxinvoices.h"

namespace qv {

namespace {

using namespace report;

// Turns millimetres into the report's own units. Places go through here or mm(); a bare number in
// a Rect would be read in the wrong unit.
Rect at(double x, double y, double w, double h) { return {mm(x), mm(y), mm(w), mm(h)}; }

constexpr const char* kAmount = "@N10.2-";
constexpr const char* kSlipAmount = "@N10.2-B";

// Where the parts of the two arrangements stand.
struct Places {
  // The two tables below fill these members by position, so a member added or moved here must be
  // added or moved in both.
  double clubX, clubY, clubW, clubH;
  double memberX, memberY, memberW, memberH;
  bool toLabel;
  const char* numberLabel;
  double boxW, boxH, textW, textH;
  double totalsX, totalsY, totalsW, totalsH;
  // Besides placing the tax number box, codeX is the left edge of the text box in detail() and of
  // the left column in slip(). Moving it shifts all three.
  double codeX, codeY;
  // These two heights stack the page: the header band ends at detailTop, the detail follows, and
  // the slip starts 3 mm below it. That gives 96 + 127 + 3 = 226 for the small arrangement and 65
  // + 172 + 3 = 240 for the large.
  double detailTop, detailHeight;
  double amountSize;
};
constexpr Places kSmall{20, 11, 123, 35, 20, 54, 123, 35, true,  "Member Number", 171, 82, 138, 71,
                        126, 89, 66, 30, 20, 98, 96, 127, 12};
constexpr Places kLarge{11, 9, 134, 19, 11, 41, 134, 22, false, "Member No.", 185, 143, 154, 138,
                        138, 153, 58, 18, 11, 163, 65, 172, 10};

// The band is detailTop high, so the member's box has to end above that: 54 + 35 = 89 of 96 in the
// small arrangement, 41 + 22 = 63 of 65 in the large.
void header(ReportLayout& l, const Places& p, InvoiceValues& v, const Members2& MBR) {
  Band& h = l.addBand("header", BandKind::PageHeader, {0, 0, kA4Width, mm(p.detailTop)});
  const Font bold{.bold = true};
  // The club.
  h.add(boxControl(at(p.clubX, p.clubY, p.clubW, p.clubH)));
  // Four lines must fit below a 1 mm margin. In the large arrangement's box of 19 mm, 4.4 brings
  // them to 18.6, where 5 would already need 21.
  const double line = p.clubH > 30 ? 6 : 4.4;  // a line of 10 points, in the smaller box too
  h.add(textField(at(p.clubX + 3, p.clubY + 1, p.clubW - 6, line), bound(GLO.ClubName), "@s60")
            .withFont(bold)
            .shrinks(kSmallestOnForm));
  const Source club[] = {bound(v.POSTALADD1), bound(v.POSTALADD2), bound(v.POSTTOWN)};
  for (int i = 0; i < 3; ++i)
    h.add(textField(at(p.clubX + 3, p.clubY + 1 + line * (i + 1), p.clubW - 6, line), club[i], "@s40")
              .shrinks(kSmallestOnForm));
  // The invoice box, and the date block under it.
  const double boxX = p.clubX + p.clubW + 4, boxW = 196 - boxX;
  // The box takes what the club's box leaves up to 196 mm, so both arrangements share a right
  // edge: 49 mm wide from 147 in the small one, 47 mm from 149 in the large.
  h.add(boxControl(at(boxX, p.clubY, boxW, 24)));
  h.add(fixedText(at(boxX, p.clubY + 1, boxW, 7), "TAX INVOICE").withFont({.size = 14, .bold = true}).aligned(Align::Center));
  h.add(textField(at(boxX, p.clubY + 8, boxW, 5), bound(v.INVOICENUMBER), kInvoiceNumberPicture)
            .aligned(Align::Center)
            .shrinks(kSmallestOnForm));
  h.add(textField(at(boxX, p.clubY + 13, boxW, 5), bound(v.COPYONLY), "@s10").withFont(bold).aligned(Align::Center));
  // Fixed text, which holds because detail() breaks the page after each invoice and cuts a long
  // body at its box instead of letting it run on.
  h.add(fixedText(at(boxX, p.clubY + 18, boxW, 5), "Page 1 of 1").aligned(Align::Center));
  const double dateY = p.memberY;
  h.add(fixedText(at(boxX, dateY, 22, 5), "DATE").withFont(bold));
  h.add(textField(at(boxX + 22, dateY, boxW - 22, 5), bound(v.PRINTDATE), "@D17B"));
  h.add(fixedText(at(boxX, dateY + 6, 31, 5), p.numberLabel).withFont(bold));
  h.add(textField(at(boxX + 31, dateY + 6, boxW - 31, 5), bound(MBR.MemberNumber), kMemberNumberPicture));
  // The member.
  h.add(boxControl(at(p.memberX, p.memberY, p.memberW, p.memberH)));
  // The left edge of the address lines. "To:" pushes it 10 mm in, and the line width below is
  // worked out from it, so the text still ends 2 mm inside the box: 108 mm wide in the small
  // arrangement, 129 in the large.
  double x = p.memberX + 3;
  if (p.toLabel) {
    h.add(fixedText(at(x, p.memberY + 1, 10, 5), "To:").withFont(bold));
    x += 10;
  }
  const Source member[] = {bound(v.FORMATBOTHNAME), bound(v.ADDRESS1), bound(v.ADDRESS2), bound(v.ADDRESS3)};
  for (int i = 0; i < 4; ++i)
    h.add(textField(at(x, p.memberY + 1 + 5 * i, p.memberX + p.memberW - x - 2, 5), member[i], "@s45")
              .shrinks(kSmallestOnForm));
}

// Heights count from the top of the band, so every part must end within detailHeight. The large
// totals box ends at 153 + 18 = 171 of 172, leaving almost nothing to spare.
void detail(ReportLayout& l, const Places& p, InvoiceValues& v) {
  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, mm(p.detailHeight)});
  d.pageBreakAfter = true;  // one invoice a page
  const double x = p.codeX;
  const Font amounts{.size = p.amountSize};
  const Font bold{.size = p.amountSize, .bold = true};
  d.add(boxControl(at(x, 0, p.boxW, p.boxH)));
  d.add(fixedText(at(x + p.boxW - 30, 1, 28, 5), "Amount").withFont(bold).aligned(Align::Right));
  // Stands outside the box, 8 mm left of its edge, at 12 mm in the small arrangement and 3 mm in
  // the large; a codeX below 8 would push it off the page.
  d.add(fixedText(at(x - 8, 6, 5, 5), "<").withFont(bold));
  d.add(textField(at(x + p.boxW - 30, 7, 28, 5), bound(v.SUBTOTAL), kAmount).withFont(amounts).aligned(Align::Right));
  // The totals and the slip stand where they stand on every invoice: a
  // template longer than its box is cut there (the run says so).
  d.add(richTextField(at(x + 3, 7, p.textW, p.textH), bound(v.body)).cutAtBox());
  // The tax number and the totals, under the text box.
  d.add(boxControl(at(p.codeX, p.codeY, 53, 8)));
  // The whole number as typed: a long one takes a smaller size in its box.
  d.add(textField(at(p.codeX + 2, p.codeY + 2, 50, 5), bound(v.GSTCODE), "@s35").shrinksThenCuts());
  d.add(boxControl(at(p.totalsX, p.totalsY, p.totalsW, p.totalsH)));
  // 10 mm a line in the small arrangement and 6 mm in the large; the lines are 5 mm high, so they
  // stay clear of each other in both.
  const double step = p.totalsH / 3;
  // Pointers, so that bound() below is given the fields of v themselves and not copies in this
  // local array.
  const std::pair<const char*, const base::Decimal*> lines[] = {
      {"Sub Total", &v.SUBTOTAL}, {"GST", &v.GSTCONTENT}, {"Total Incl GST", &v.SUBSCRIPTIONFEE}};
  for (int i = 0; i < 3; ++i) {
    const double y = p.totalsY + 1 + step * i;
    d.add(fixedText(at(p.totalsX + 2, y, 32, 5), lines[i].first).withFont(i == 2 ? bold : amounts));
    d.add(textField(at(p.totalsX + p.totalsW - 30, y, 28, 5), bound(*lines[i].second), kAmount)
              .withFont(i == 2 ? bold : amounts)
              .aligned(Align::Right));
  }
}

// The payment slip is a page footer placed from the top of the page, ending at 292 mm. The large
// arrangement leaves it 52 mm, and its last line ends at 48.
void slip(ReportLayout& l, const Places& p, InvoiceValues& v, const Members2& MBR, bool runningNumber) {
  const double top = p.detailTop + p.detailHeight + 3;
  Band& f = l.addBand("footer", BandKind::PageFooter, {0, mm(top), kA4Width, mm(292 - top)});
  const Font bold{.bold = true};
  const Font small{.size = 8};
  f.add(fixedText(at(4, 0, 10, 4), "cut >").withFont(small));
  f.add(lineControl(at(14, 2, 190, 0)).dashedLine());
  f.add(fixedText(at(14, 5, 140, 5), "Please detach this portion and return it with your payment.").withFont(small));
  if (runningNumber) f.add(textField(at(176, 5, 20, 5), bound(v.MYPAGENO), "@N05").withFont(small).aligned(Align::Right));
  const Source club[] = {bound(GLO.ClubName), bound(v.POSTALADD1), bound(v.POSTALADD2), bound(v.POSTTOWN)};
  for (int i = 0; i < 4; ++i)
    f.add(textField(at(p.codeX, 12 + 5 * i, 90, 5), club[i], "@s60")
              .withFont(i == 0 ? bold : Font{})
              .shrinks(kSmallestOnForm));
  f.add(fixedText(at(p.codeX, 36, 40, 5), "$ __________________"));
  f.add(fixedText(at(p.codeX, 41, 60, 4), "Please write the amount paid").withFont(small));
  // The right column starts where the left one can end: 20 + 90 = 110 in the small arrangement.
  const double x = 110;
  f.add(fixedText(at(x, 12, 25, 5), "Tax invoice").withFont(bold));
  f.add(textField(at(x + 25, 12, 25, 5), bound(v.INVOICENUMBER), kInvoiceNumberPicture).shrinks(kSmallestOnForm));
  f.add(fixedText(at(x + 50, 12, 4, 5), "$").withFont(bold));
  f.add(textField(at(x + 54, 12, 28, 5), bound(v.SUBSCRIPTIONFEE), kSlipAmount).aligned(Align::Right));
  f.add(textField(at(x, 17, 40, 5), bound(MBR.MemberType), "@s15").shrinks(kSmallestOnForm));
  f.add(textField(at(x + 40, 17, 20, 5), bound(MBR.MemberNumber), kMemberNumberPicture));
  const Source member[] = {bound(v.FORMATBOTHNAME), bound(v.ADDRESS1), bound(v.ADDRESS2), bound(v.ADDRESS3),
                           bound(MBR.EmailAddress)};
  for (int i = 0; i < 5; ++i) f.add(textField(at(x, 23 + 5 * i, 86, 5), member[i], "@s60").shrinks(kSmallestOnForm));
}

}  // namespace

// Any kind but Small takes the large arrangement, Single included; Single differs only in having
// no running number on its slip.
ReportLayout invoiceLayout(InvoiceLayout kind, InvoiceValues& v, const Members2& MBR, std::string title) {
  const Places& p = kind == InvoiceLayout::Small ? kSmall : kLarge;
  ReportLayout l;
  l.title = std::move(title);
  l.font = Font{.face = "Arial", .size = 10};
  // The body is exactly one detail band high and begins where the header band ends.
  l.body = {0, mm(p.detailTop), kA4Width, mm(p.detailHeight)};
  header(l, p, v, MBR);
  detail(l, p, v);
  slip(l, p, v, MBR, kind != InvoiceLayout::Single);
  return l;
}

}  // namespace qv
