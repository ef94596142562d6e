// The return line of window-envelope letters: the user types the address
// a letter goes back to when it cannot be delivered, after the word
// "Sender:", and sees it on a drawn envelope as it will print. The letter
// run goes on only when the user continues.
#include <string>

#include "common/codes.h"
#include "common/globals.h"
#include "letters/letterruns.h"
#include "runtime/base/text.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

constexpr const char* kEntry = "?LOC:LETTERSENDER";
constexpr const char* kSample = "?LOC:LETTERSENDER2";
constexpr const char* kContinue = "?Continue";
constexpr const char* kCancel = "?Cancel";
constexpr const char* kSender = "Sender:";

struct SenderLocals {
  base::FixedText<65> LETTERSENDER;   // the line as typed
  base::FixedText<65> LETTERSENDER2;  // the same on the sample envelope
};

// The envelope: a DL envelope with its address window, in which the return
// line stands above the addressee's name and address.
void drawEnvelope(ui::Window& w, SenderLocals& loc) {
  w.prompt("?ExampleCaption", "Return address example...").at(8, 40, 160, 10);
  w.group("?Envelope").at(8, 52, 324, 104);
  w.group("?EnvelopeWindow").at(16, 66, 176, 58);
  w.string(kSample, loc.LETTERSENDER2, "@s65").font("Arial", 7).at(22, 72, 166, 9);
  w.prompt("?Sample1", "Mr J. Bloggs").at(22, 86, 160, 10);
  w.prompt("?Sample2", "41 Green Street").at(22, 96, 160, 10);
  w.prompt("?Sample3", "Some Town").at(22, 106, 160, 10);
  w.prompt("?SenderNote", "<  Return address appears here.").at(196, 72, 132, 10);
  w.prompt("?DLECaption", "DLE envelope").at(268, 142, 60, 10);
}

ui::Window senderWindow(SenderLocals& loc) {
  ui::Window w("Win_LetterSender", "Window Envelope Format...", ui::WindowKind::Modal);
  w.role(ui::WindowRole::Form);
  w.icon("DAZOZ3.ICO");
  w.prompt("?LOC:LETTERSENDER:Prompt", "&Return addresss:").at(8, 10, 68, 10);
  w.entry(kEntry, loc.LETTERSENDER, "@s52").tip("Do not key the word 'Sender'").at(78, 8, 254, 12);
  w.prompt("?Hint", "ie. Sender: (address to return to if not delivered)").at(78, 22, 254, 10);
  drawEnvelope(w, loc);
  w.button(kContinue, "C&ontinue...").tip("Confirm sender details").makeDefault().at(200, 164, 64, 14);
  w.button(kCancel, "Cancel").at(268, 164, 64, 14);
  return w;
}

// Continue got the focus: the line is checked and, unless the user goes
// back to it, becomes the return line the letters print.
void confirmLine(ui::Window& w, SenderLocals& loc) {
  GLO.RunFlag = 1;
  const std::string_view line = base::clip(loc.LETTERSENDER.str());
  if (line.empty() || line == kSender) {
    if (ui::message("There is no return address.||Do you wish to add a return address?", "Please confirm...",
                    ui::Icon::Question, "&Yes|&No", 1) == 1) {
      w.select(kEntry);
    } else {
      GLO.LETTERSENDER = "";
      loc.LETTERSENDER = "";
    }
  } else if (base::compareText(line, kSender) > 0) {
    // A line typed after the word sorts after it: it is shown to be checked.
    if (ui::message(" " + std::string(line) + "||                          Correct?", "Please confirm return address...",
                    ui::Icon::Question, "&Yes|&No", 1) != 1)
      w.select(kEntry);
  }
  loc.LETTERSENDER2 = loc.LETTERSENDER;
  w.display();
  GLO.LETTERSENDER = loc.LETTERSENDER;
}

}  // namespace

void Win_LetterSender(fiber::Thread& t) {
  TakeRequest(t);
  SenderLocals loc;
  ui::Window w = senderWindow(loc);
  if (w.open()) {
    loc.LETTERSENDER = kSender;
    w.display();
    w.select(kEntry);
    while (auto e = w.accept()) {
      if (e.control == kEntry) {
        loc.LETTERSENDER2 = loc.LETTERSENDER;
        w.display(kSample);
      } else if (e.selected(kContinue)) {
        confirmLine(w, loc);
      } else if (e.accepted(kContinue)) {
        w.close();
      } else if (e.accepted(kCancel) || e.closing()) {
        // The close box is a cancel too: going on would print a return
        // line the user never confirmed.
        GLO.RunFlag = 0;
        w.close();
      }
    }
  } else {
    GLO.RunFlag = 0;  // the program is closing down
  }
  t.CallResponse = RequestCancelled;
}

}  // namespace qv
