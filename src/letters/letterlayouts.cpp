// The pages letters print on, in millimetres from the page's top-left
// corner: a header with the date, the member's number, name, address and
// salutation (and the return line of a window envelope), the template's
// body below it, and at the foot the letter's number or, in account
// format, the remittance slip the member cuts off and sends back.
#include <optional>
#include <string>

#include "common/globals.h"
#include "data/letters.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "letters/letterruns.h"

namespace qv {

namespace {

using namespace report;

Rect place(double x, double y, double w, double h) { return {mm(x), mm(y), mm(w), mm(h)}; }

Font arial(double size, bool italic = false) { return Font{.face = "Arial", .size = size, .italic = italic}; }
const Font kTimes11{.face = "Times New Roman", .size = 11};
constexpr std::uint32_t kGrey = rgb(128, 128, 128);
// The smallest size a name, address, club or type line takes before it
// wraps: the lines stand one under the other on a page header and a slip
// that do not grow, so a long one takes a smaller size rather than run
// into its neighbour.
constexpr double kSmallestOnLetter = 6;

// Where a kind puts the header and the body.
struct Sheet {
  const char* title;
  std::optional<Font> font;  // the report's; none: the engine's default
  double headerHeight;
  std::optional<Rect> sender;  // the return line of a window envelope
  Rect date, number;
  double nameX, nameY, nameWidth;  // the address lines follow 4.5 mm apart
  double salutationY;
  double bodyTop, bodyBottom, bodyX, bodyDrop, bodyWidth;
  double footerTop, footerHeight;
};

const Sheet kNormal{"Letters2", std::nullopt, 77, std::nullopt, place(20, 38, 24, 5), place(163, 47, 22, 4),
                    20, 47, 98, 67, 78, 262, 20, 0, 164, 262, 29};
const Sheet kNormalWindow{"Letters Env", kTimes11, 93, place(25, 41, 137, 4), place(165, 41, 25, 6),
                          place(164, 55, 24, 4), 25, 55, 88, 82, 93, 262, 25, 1, 166, 262, 29};
const Sheet kAccount{"Letters", kTimes11, 70, std::nullopt, place(19, 34, 73, 7), place(162, 43, 21, 4),
                     19, 43, 98, 63, 71, 232, 19, 1, 164, 232, 44};
const Sheet kAccountWindow{"Letters Env ", kTimes11, 82, place(25, 30, 136, 4), place(164, 30, 26, 5),
                           place(167, 45, 21, 4), 25, 45, 88, 72, 82, 227, 25, 1, 165, 227, 43};

// The slip's places that differ between the plain and the window envelope.
struct Slip {
  double noticeX, noticeWidth, sequenceX;
  double clubX, clubNameWidth, clubLineWidth, townWidth;
  // The member's lines end where the type starts, the type where the
  // number starts, so that a long one never runs under its neighbour.
  double memberX, typeX, numberX;
  const char* paid;
  double noteX;
};

const Slip kPlainSlip{81, 109, 190, 21, 80, 71, 71, 110, 158, 188, "Paid: ___________", 162};
const Slip kWindowSlip{64, 124, 189, 22, 78, 57, 66, 109, 156, 185, "Paid: __________", 159};

void header(ReportLayout& l, const Sheet& s, const LetterPage& page, const Members2& MBR, const char* datePicture) {
  Band& h = l.addBand("header", BandKind::PageHeader, place(0, 0, 206, s.headerHeight));
  h.font = arial(11);
  if (s.sender) h.add(textField(*s.sender, bound(GLO.LETTERSENDER), "@s65").shrinks(kSmallestOnLetter));
  h.add(textField(s.date, bound(page.date), datePicture));
  h.add(textField(s.number, bound(MBR.MemberNumber)));  // plain: no separators, no fill
  const std::string* lines[] = {&page.lines.name, &page.lines.address1, &page.lines.address2, &page.lines.address3};
  double y = s.nameY;
  for (const std::string* line : lines) {
    h.add(textField(place(s.nameX, y, s.nameWidth, 4.5), bound(*line)).shrinks(kSmallestOnLetter));
    y += 4.5;  // a line of 11 points
  }
  h.add(textField(place(s.nameX, s.salutationY, 120, 4), bound(page.lines.salutation)).shrinks(kSmallestOnLetter));
}

void body(ReportLayout& l, const Sheet& s, const Letters& LTR) {
  l.body = place(0, s.bodyTop, 207, s.bodyBottom - s.bodyTop);
  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, mm(s.bodyDrop + 5)});
  d.pageBreakAfter = true;  // one letter a page, a long one over several
  d.add(richTextField(place(s.bodyX, s.bodyDrop, s.bodyWidth, 5), bound(LTR.LetterBody.str())));
}

void sequenceFooter(ReportLayout& l, const Sheet& s, const LetterPage& page) {
  Band& f = l.addBand("footer", BandKind::PageFooter, place(0, s.footerTop, 207, s.footerHeight));
  f.add(textField(place(168, 1, 16, 5), bound(page.sequence), "@n5").withFont(arial(8)));
}

// 128 hyphens with a blank between each two, cut at the line's width as
// it prints.
void slipFooter(ReportLayout& l, const Sheet& s, const Slip& p, const LetterPage& page, const Members2& MBR) {
  Band& f = l.addBand("footer", BandKind::PageFooter, place(0, s.footerTop, 207, s.footerHeight));
  const std::string face = l.font.face;
  Font greyArial = arial(8);
  greyArial.color = kGrey;
  f.add(fixedText(place(7, -1, 8, 5), "cut >").withFont(greyArial));
  Control cut = lineControl(place(15, 1, 185, 0)).dashedLine();
  cut.color = kGrey;
  f.add(cut);
  f.add(fixedText(place(p.noticeX, 2, p.noticeWidth, 5),
                  "Remittance slip  -  Please detach and return with your payment.")
            .withFont(arial(10, true)));
  f.add(textField(place(p.sequenceX, 2, 10, 5), bound(page.sequence), "@n5").withFont(arial(8)));
  // The club's and the member's lines, each a smaller size when long and
  // over two lines when longer still. Each box is as deep as the step to
  // the next line, so that a line that wraps moves those under it down.
  auto line = [&f](Rect at, Source value, base::Picture picture, double size) {
    f.add(textField(at, std::move(value), picture).withFont(arial(size)).shrinks(kSmallestOnLetter));
  };
  line(place(p.clubX, 14, p.clubNameWidth, 4), bound(GLO.ClubName), "@s60", 10);
  line(place(p.clubX, 18, p.clubLineWidth, 4), bound(page.club.line1), "@s35", 10);
  line(place(p.clubX, 22, p.clubLineWidth, 4), bound(page.club.line2), "@s35", 10);
  line(place(p.clubX, 26, p.townWidth, 4), bound(page.club.town), "@s40", 10);
  line(place(p.memberX, 14, p.typeX - p.memberX, 3.5), bound(page.lines.name), {}, 8);
  line(place(p.memberX, 17.5, p.typeX - p.memberX, 3.5), bound(page.lines.address1), {}, 8);
  line(place(p.memberX, 21, p.typeX - p.memberX, 3.5), bound(page.lines.address2), {}, 8);
  line(place(p.memberX, 24.5, p.typeX - p.memberX, 3.5), bound(page.lines.address3), {}, 8);
  line(place(p.typeX, 10, p.numberX - p.typeX, 5), bound(MBR.MemberType), "@s15", 10);
  f.add(textField(place(p.numberX, 10, 12, 5), bound(MBR.MemberNumber), kMemberNumberPicture).withFont(arial(10)));
  f.add(fixedText(place(158, 19, 42, 7), p.paid).withFont(Font{.face = face, .size = 14}));
  f.add(fixedText(place(p.noteX, 25, 38, 5), "Please write the amount paid").withFont(arial(8)));
}

ReportLayout sheetLayout(const Sheet& s, const char* datePicture, const LetterPage& page, const Members2& MBR,
                         const Letters& LTR) {
  ReportLayout l;
  l.title = s.title;
  if (s.font) l.font = *s.font;
  header(l, s, page, MBR, datePicture);
  body(l, s, LTR);
  return l;
}

}  // namespace

report::ReportLayout letterLayout(LetterPageKind kind, const LetterPage& page, const Members2& MBR,
                                  const Letters& LTR) {
  switch (kind) {
    case LetterPageKind::Normal:
    case LetterPageKind::NormalWindow: {
      const Sheet& s = kind == LetterPageKind::Normal ? kNormal : kNormalWindow;
      ReportLayout l = sheetLayout(s, "@D17B", page, MBR, LTR);
      sequenceFooter(l, s, page);
      return l;
    }
    case LetterPageKind::Account:
    case LetterPageKind::AccountWindow: {
      const bool window = kind == LetterPageKind::AccountWindow;
      const Sheet& s = window ? kAccountWindow : kAccount;
      ReportLayout l = sheetLayout(s, "@D17B", page, MBR, LTR);
      slipFooter(l, s, window ? kWindowSlip : kPlainSlip, page, MBR);
      return l;
    }
    case LetterPageKind::Single: {
      Sheet s = kAccount;
      s.title = "Letter";
      ReportLayout l = sheetLayout(s, "@D017B", page, MBR, LTR);
      slipFooter(l, s, kPlainSlip, page, MBR);
      return l;
    }
  }
  return {};
}

}  // namespace qv
