// uiscript SCRIPT: runs a script of steps against the headless window
// runtime and prints a transcript; exit 0 when every step did what it says
// and every expect holds (the steps: runtime/ui/script.h, or uiscript --help).
// `start QVale4` runs the real program's start-up.
// uiscript --screen DIR [--size WxH] SCRIPT: the same steps while the Qt
// backend shows the windows; `shot NAME` saves DIR/NAME.png.
// uiscript --tab-order SCRIPT: the steps without a screen; at each `shot`
// the Tab order of every open window is compared with its layout.
// uiscript --screen DIR [--size WxH] --fit SCRIPT: at each `shot` every open
// window's controls must lie in its client area and their captions and
// prompts fit them (fit.h).
// uiscript --own-ticks SCRIPT: passes tick as in the program (each tick
// works its time) instead of one step of records a tick, so that a script
// can time a run through the menus.
// uiscript --qt-keys SCRIPT: the steps under the Qt backend, `keys` typed
// into the Qt widgets and `expect field`/`expect focus` read from them
// (qtkeys.h).
// uiscript --first-focus SCRIPT: the steps under the Qt backend; each window
// must open with its focused field's text wholly selected (firstfocus.h).
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "argument_caller.h"
#include "common/halt.h"
#include "common/passticks.h"
#include "common/runtime_setup.h"
#include "club_data.h"
#include "demo.h"
#include "firstfocus.h"
#include "memberform_caller.h"
#include "numfind/numfind.h"
#include "numfind_data.h"
#include "qtkeys.h"
#include "receipts_data.h"
#include "qvale4.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/pageref.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/script.h"
#include "focuswalk.h"
#include "screen.h"
#include "taborder.h"
#include "zuvidu/zuvidu.h"
#include "zuvidu_data.h"

int main(int argc, char** argv) {
  std::string screen, file;
  int width = 1280, height = 800;
  bool ok = true, tabOrder = false, fit = false, ownTicks = false, qtKeys = false, firstFocus = false, boxes = false;
  int walkShot = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      std::cout << "usage: uiscript [--own-ticks] [--boxes] [--screen SHOTDIR [--size WxH] [--fit] | --tab-order | "
                   "--focus-walk N "
                   "| --qt-keys | --first-focus] SCRIPT\n\n--own-ticks: passes work in the program's own ticks (each "
                   "about 200 ms with a transaction,\n15 ms without) rather than one step of records a tick, so a run "
                   "through the menus\ntakes the time it takes in the program.\n--boxes: every box the programs ask, "
                   "as it is asked (one nobody sees, as\nits thread closes down, too), goes into the transcript."
                   "\n\nSteps:\n"
                << qv::ui::scriptSteps();
      return 0;
    }
    if (a == "--screen" && i + 1 < argc) screen = argv[++i];
    else if (a == "--fit") fit = true;
    else if (a == "--own-ticks") ownTicks = true;
    else if (a == "--boxes")
      boxes = true;
    else if (a == "--tab-order") tabOrder = true;
    else if (a == "--qt-keys") qtKeys = true;
    else if (a == "--first-focus") firstFocus = true;
    else if (a == "--focus-walk" && i + 1 < argc) ok = ok && std::sscanf(argv[++i], "%d", &walkShot) == 1 && walkShot > 0;
    else if (a == "--size" && i + 1 < argc) ok = ok && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2;
    else if (file.empty() && !a.starts_with("--")) file = a;
    else ok = false;
  }
  const int modes = !screen.empty() + tabOrder + (walkShot > 0) + qtKeys + firstFocus;
  if (!ok || file.empty() || width < 200 || height < 200 || (fit && screen.empty()) || modes > 1) {
    std::cerr << "usage: uiscript [--own-ticks] [--boxes] [--screen SHOTDIR [--size WxH] [--fit] | --tab-order | "
                 "--focus-walk N | "
                 "--qt-keys | --first-focus] SCRIPT (uiscript --help: the steps)\n";
    return 2;
  }
  std::ifstream in(file);
  if (!in) {
    std::cerr << "uiscript: cannot read " << file << '\n';
    return 2;
  }
  qv::InstallRuntimeHooks();
  // A script follows a pass tick by tick (`timer N`), unless it times the
  // passes as the program runs them.
  qv::setStepTicks(!ownTicks);
  if (boxes)
    qv::ui::setQuestionWatch(
        [](const qv::ui::Question& q) { std::cout << "  box \"" << q.caption << "\": " << q.text << std::endl; });
  // A program that ends its process (a "Halt") ends the script's threads
  // instead of the driver; the process's status is the one the real end
  // gives.
  qv::setProgramEnd([](std::string_view) {
    if (auto* s = qv::fiber::Scheduler::current(); s && s->running()) s->exitProcess(1);
  });
  qv::ui::registerPageReader([](std::string_view image, int page, std::vector<std::string>& lines) {
    qv::report::ResolvedPage shown = qv::report::resolvePageRef(image);
    if (!shown) return 0;
    if (page >= 1 && page <= shown.queue->size()) lines = qv::report::pageLines(*shown.queue, page - 1);
    return shown.queue->size();
  });
  qv::demo::registerDemo();
  qv::registerQVale4();
  qv::zuvidu::registerZuvidu();
  qv::demo::registerMemberFormCaller();
  qv::demo::registerArgumentCaller();
  qv::numfind::registerNumfind();
  qv::demo::registerNumfindData();
  qv::demo::registerReceiptsData();
  qv::demo::registerClubRecordsData();
  qv::demo::registerZuviduData();
  if (!screen.empty())
    return qv::demo::runOnScreen(in, std::cout, screen, width, height, argc, argv, fit) == 0 ? 0 : 1;
  if (walkShot > 0) return qv::demo::runWalkingFocus(in, std::cout, walkShot, argc, argv) == 0 ? 0 : 1;
  if (qtKeys) return qv::demo::runKeysOnQt(in, std::cout, argc, argv) == 0 ? 0 : 1;
  if (firstFocus) return qv::demo::runCheckingFirstFocus(in, std::cout, argc, argv) == 0 ? 0 : 1;
  // Without a screen the report pages are still laid out with the installed
  // fonts, as in the program: measuring them (a wrapped memo) needs the
  // application object, here on the offscreen platform unless one is named.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication fonts(argc, argv);
  if (tabOrder) {
    const std::string chains = std::filesystem::path(file).replace_extension(".tabs").string();
    return qv::demo::runCheckingTabOrder(in, std::cout, chains) == 0 ? 0 : 1;
  }
  return qv::ui::runScript(in, std::cout) == 0 ? 0 : 1;
}
