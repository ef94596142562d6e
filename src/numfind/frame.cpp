// The utility's start-up checks, its frame with the toolbar that starts the
// browses, the reports and the build, and its About window.
#include <filesystem>

#include "common/audit.h"
#include "common/globals.h"
#include "common/halt.h"
#include "common/placement.h"
#include "common/running.h"
#include "numfind/files.h"
#include "numfind/numfind.h"
#include "runtime/base/infolder.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/script.h"
#include "runtime/ui/window.h"

namespace qv::numfind {

using fiber::Thread;
using ui::Icon;

namespace {

// The four buttons a browse or the report selection holds back while open.
constexpr const char* kChildButtons[] = {"?BrowseBoth", "?BrowseFree", "?BrowseUsed", "?PrintReports"};

ui::Window frameWindow() {
  ui::Window w("Main", std::string(kTitle), ui::WindowKind::Frame);
  w.icon("Tools.ico");
  // The picture is a small tile of bricks: repeated, it covers the area.
  w.background("BG8.jpg", ui::ImageMode::Tiled);
  w.menu("?FileMenu", "&File");
  w.item("?FileMenu", "?PrintSetup", "&Print Setup");
  w.item("?FileMenu", "?Exit", "E&xit").statusText("Exit this application");
  w.menu("?HelpMenu", "&Help");
  w.item("?HelpMenu", "?HelpOnThisUtility", "Help on this utility");
  w.item("?HelpMenu", "?About", "About");
  w.button("?BrowseBoth", "Browse &Both").tip("Both used and free numbers").parent(ui::kToolbar);
  w.button("?BrowseFree", "Browse Fr&ee").tip("Free numbers only").parent(ui::kToolbar);
  w.button("?BrowseUsed", "Browse &Used").tip("Used numbers only").parent(ui::kToolbar);
  w.button("?PrintReports", "Print &Reports").tip("Select report to print").parent(ui::kToolbar);
  w.button("?ExitButton", "E&xit").parent(ui::kToolbar);
  w.prompt("?ForDetailsSelectHelp", "For details select Help").parent(ui::kToolbar);
  w.button("?CreateRegisterFile", "Create Register File").tip("Use only as needed").parent(ui::kToolbar);
  return w;
}

// One flag, not a count: any browse or the selection closing frees them all.
void enableButtons(ui::Window& w) {
  for (const char* id : kChildButtons) w[id].enable(GLO.ChildWindowOpen != 1);
  w["?CreateRegisterFile"].enable();
  w["?FileMenu"].enable();
}

void startChild(const char* procedure) {
  fiber::start(procedure, kStack);
  GLO.ChildWindowOpen = 1;
}

// Anything at the name, looked at in the folder without following a link:
// the open that follows refuses by name what is no data file.
bool present(std::string_view name) { return base::entryThere(db::findInFolder(name)); }

// The frame's private event: a child window closed.
constexpr int kChildClosed = 1;

int& frameThread() {
  static int number = 0;
  return number;
}

// A register whose build was cut off is not there (and goes).
bool registerPresent() {
  if (db::exists(kRegisterFile)) return true;
  ui::message("Create using the [Create Register File] button.'.", "File Not Found...", Icon::Cross);
  return false;
}

}  // namespace

void Main(Thread& t) {
  ui::Window w = frameWindow();
  if (!w.open()) return;
  frameThread() = t.number();
  RestoreWindowPlacement(w, "Main", iniPath());
  enableButtons(w);
  while (auto e = w.accept()) {
    if (e.selected("?BrowseBoth")) {
      // The press that follows goes no further.
      if (!registerPresent()) w.select("?CreateRegisterFile");
    } else if (e.accepted("?BrowseBoth")) {
      // The same check when the button held the focus already.
      if (registerPresent()) startChild(kBrowseBoth);
    } else if (e.accepted("?BrowseFree")) {
      startChild(kBrowseFree);
    } else if (e.accepted("?BrowseUsed")) {
      startChild(kBrowseUsed);
    } else if (e.accepted("?PrintReports")) {
      startChild("RptSelection");
    } else if (e.accepted("?CreateRegisterFile")) {
      fiber::call("MakeConfirmation", t);
    } else if (e.accepted("?PrintSetup")) {
      ui::printerDialog("Print Setup", t.printer);
    } else if (e.accepted("?HelpOnThisUtility")) {
      ui::help(kHelpKeyword, "Not found");
    } else if (e.accepted("?About")) {
      fiber::call("About", t);
    } else if (e.accepted("?Exit") || e.accepted("?ExitButton")) {
      w.close();
    }
    if (e.closing() || !w.isOpen()) {
      if (w.isOpen()) {
        SaveWindowPlacement(w, "Main", iniPath());
        w.close();
      } else {
        SaveWindowPlacement(w, "Main", iniPath());
      }
      frameThread() = 0;
      ui::Desktop::current().closeDown();
      break;
    }
    enableButtons(w);
  }
}

void About(Thread&) {
  ui::Window w("About", "About", ui::WindowKind::Modal);
  w.icon("Tools.ico");
  w.prompt("?Title", "Member Number Register");
  w.prompt("?Purpose", "Finds the member numbers of the club that are free to give out.");
  w.prompt("?Works", "Reads the membership file and lists each number as used or free.");
  w.button("?OK", "&OK").makeDefault();
  w.helpTopic("About");
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.accepted("?OK") || e.closing()) w.close();
  }
}

void ChildWindowClosed() {
  GLO.ChildWindowOpen = 0;
  if (frameThread()) fiber::post(frameThread(), kChildClosed);
}

std::string iniPath() { return db::findInFolder(kIniFile); }

void StopWithErrorText() {
  const std::string text = LastFileErrorText();
  // Nothing of the failed step stays half written while the box shows.
  if (db::inTransaction()) db::rollback();
  ui::message(text, "Stop", Icon::Stop);
  EndProgram(text);
}

int WriteDummyFile() {
  db::File<DUMMY> DUM;
  if (int rc = db::create(DUM)) return rc;
  if (int rc = db::open(DUM)) return rc;
  int rc = db::begin({&DUM});
  for (std::int32_t n = 1; rc == 0 && n <= 9999; ++n) {
    db::clear(DUM);
    DUM.MEMBERNUMBER = n;
    rc = db::add(DUM);
  }
  rc = rc == 0 ? db::commit() : (db::rollback(), rc);
  db::close(DUM);
  return rc;
}

void numfindProgram(Thread& t, const std::vector<std::string>&) {
  ProgramRunning running;
  if (RefusedForLocksNotKept(running)) return;
  resetGlobals();
  ui::Desktop::current().focusHighlight = {};
  if (!present(kMembersFile)) {
    ui::message("File 'Members2.tps' not found?||Is this utility in the Quorvale folder?", "ERROR...", Icon::Cross);
    Halt("Required file not found - Closing utility");
  }
  if (!present(kDummyFile)) {
    ui::message("File 'Dummy.tps' not found?|Can not proceed without it!", "ERROR...", Icon::Cross);
    Halt("Required file not found - Closing utility.");
  }
  Main(t);
}

}  // namespace qv::numfind
