// What the letter runs and the letter to one member share inside the
// letters subsystem: the values a letter page prints beside the member's
// and the template's records, and the page layouts they print on.
#pragma once
#include <cstdint>
#include <string>

#include "letters/letterlines.h"
#include "runtime/base/date.h"
#include "runtime/report/layout.h"

namespace qv {

struct Letters;
struct Members2;

// The page a letter prints on: plain or window envelope, with or without
// the remittance slip, and the slipped letter to one member.
enum class LetterPageKind { Normal, NormalWindow, Account, AccountWindow, Single };

// The run's own values on a letter's page, read each time a band prints.
struct LetterPage {
  base::Date date = 0;        // PRINTDATE; blank when 0
  LetterLines lines;          // the member's name, address and salutation
  std::int32_t sequence = 0;  // LOC:MYPAGENO: the letter's place in the run
  ClubReturnAddress club;     // the slip's return address
};

// The layout of the kind, bound to `page`, the member's record (number and
// type), the template's body and the return line of window envelopes.
report::ReportLayout letterLayout(LetterPageKind kind, const LetterPage& page, const Members2& MBR,
                                  const Letters& LTR);

// The one custom font of the four letter runs, kept in the [Fonts] section
// of the user settings file: asked for in the font dialog, preset from the
// file, and written back only when the user confirms. A confirmed font is
// set on every control of the report.
void chooseLetterFont(report::ReportLayout& layout);

}  // namespace qv

namespace qv::fiber {
class Thread;
}
namespace qv::ui {
enum class Icon;
}

namespace qv {

// The template a letter prints, picked in BrowseLetters into the thread's
// Letters buffer. InUse: the template browse runs elsewhere, and the user
// was told to close it first (the box shows `inUseIcon`).
enum class TemplatePick { Picked, NotPicked, InUse };
TemplatePick pickLetterTemplate(fiber::Thread& t, ui::Icon inUseIcon);

}  // namespace qv

namespace qv {

// The procedures, as the frame's menus and the member browse name them.
void Rpt_LettersNormal(fiber::Thread& t);
void Rpt_LettersNormalWindowEnv(fiber::Thread& t);
void Rpt_LettersACFormat(fiber::Thread& t);
void Rpt_LettersACFormatWindowEnv(fiber::Thread& t);
void Rpt_LettersACFormatSINGLE(fiber::Thread& t);
void Win_LetterSender(fiber::Thread& t);

}  // namespace qv
