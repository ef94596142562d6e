// Win_Splash and Win_About: the frame's two small windows.
#include "common/codes.h"
#include "common/globals.h"
#include "common/placement.h"
#include "frame/frame.h"
#include "frame/frameparts.h"
#include "frame/preferences.h"
#include "runtime/base/launch.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Window;

namespace {

// The maker's addresses shown in About.
constexpr const char* kSupportEmail = "support@quorvale.org";
constexpr const char* kWebsite = "https://www.quorvale.org";

}  // namespace

void Win_Splash(Thread& t) {
  Window w("Win_Splash", "", ui::WindowKind::Modal);
  // Every control has a size, so the picture fills the window and the texts
  // stand on it where they are put, not in rows under it.
  w.image("?Image1", "splash.png", ui::ImageMode::Stretched).at(0, 0, 240, 140);
  // The product's name stands out over the picture, larger than the rest.
  w.prompt("?Product", "Quorvale").font("", 18, ui::Bold).at(24, 22, 150, 22);
  w.prompt("?Version", "Version 2.66").at(24, 48, 60, 10);
  w.prompt("?Build", ".007").at(84, 48, 30, 10);
  w.prompt("?Loading", "Loading...").at(24, 116, 80, 10);
  // A click anywhere on the picture closes it.
  w.region("?Region1").at(0, 0, 240, 140);
  w.alert("?Region1", ui::Key::MouseLeft2);
  w.alert("?Region1", ui::Key::MouseRight);
  if (!w.open()) return;
  // Load the defaults record into the shared buffer; no window shows.
  fiber::call(std::string(kLoadDefaultsProcedure), t);
  w.timer(300);
  w.waitCursor(true);
  while (auto e = w.accept()) {
    if (e.timer() || e.accepted("?Region1") || e.is(ui::EventKind::AlertKey, "?Region1")) {
      w.waitCursor(false);
      w.close();
    }
  }
  t.CallResponse = RequestCancelled;
}

void Win_About(Thread& t) {
  Window w("Win_About", "About...", ui::WindowKind::Window);
  // Labels in one column, their values in the next, the two buttons in a row
  // at the foot; every control sized, so the window is drawn as laid out here.
  w.prompt("?Product", "Quorvale").font("", 14, ui::Bold).at(12, 6, 196, 16);
  w.prompt("?Version", "Version 2.66.007 -  July 2017").at(12, 24, 196, 10);
  w.string("?GLO:ClubName", GLO.ClubName).at(12, 40, 196, 10);
  w.prompt("?EmailPrompt", "e-mail:").at(12, 60, 40, 10);
  w.prompt("?Email", kSupportEmail).at(54, 60, 150, 10);
  w.region("?EmailRegion").cursor("hand").at(54, 60, 150, 10);
  w.prompt("?WebsitePrompt", "Website:").at(12, 74, 40, 10);
  w.prompt("?Website", kWebsite).at(54, 74, 150, 10);
  w.region("?WebsiteRegion").cursor("hand").at(54, 74, 150, 10);
  w.button("?LicenceAgreement", "Licence Agreement").at(12, 96, 90, 14).procedure("Win_ViewAgreementText");
  w.button("?Close", "Cl&ose").at(158, 96, 50, 14);
  w.helpTopic("About");
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.accepted("?EmailRegion")) {
      base::shellOpen(base::mailtoLink(kSupportEmail));
    } else if (e.accepted("?WebsiteRegion")) {
      base::shellOpen(base::webLink(kWebsite));
    } else if (e.accepted("?LicenceAgreement")) {
      fiber::call("Win_ViewAgreementText", t);
      w.display();
      w.select("?Close");
    } else if (e.accepted("?Close")) {
      w.close();
    }
  }
  t.CallResponse = RequestCancelled;
}

void Win_ViewAgreementText(Thread& t);

void registerFrameWindows() {
  KeepNoPlacement("Win_Splash");
  KeepNoPlacement("Win_ViewAgreementText");
  KeepNoPlacement("Win_SearchText");
  KeepNoPlacement("Win_ReadingFile");
  fiber::registerProcedure("Win_Splash", Win_Splash);
  fiber::registerProcedure("Win_About", Win_About);
  fiber::registerProcedure("Win_ViewAgreementText", Win_ViewAgreementText);
}

}  // namespace qv
