// uiscript SCRIPT: runs a script of steps against the headless window
// runtime and prints a transcript; exit 0 when every expect holds.
// `start QVale4` runs the real program's start-up.
// uiscript --screen DIR [--size WxH] SCRIPT: the same steps while the Qt
// backend shows the windows; `shot NAME` saves DIR/NAME.png.
// uiscript --tab-order SCRIPT: the steps without a screen; at each `shot`
// the Tab order of every open window is compared with its layout.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "common/runtime_setup.h"
#include "demo.h"
#include "memberform_caller.h"
#include "numfind/numfind.h"
#include "numfind_data.h"
#include "zuvidu_data.h"
#include "qvale4.h"
#include "runtime/ui/script.h"
#include "screen.h"
#include "taborder.h"
#include "zuvidu/zuvidu.h"

int main(int argc, char** argv) {
  std::string screen, file;
  int width = 1280, height = 800;
  bool ok = true, tabOrder = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--screen" && i + 1 < argc) screen = argv[++i];
    else if (a == "--tab-order") tabOrder = true;
    else if (a == "--size" && i + 1 < argc) ok = ok && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2;
    else if (file.empty() && !a.starts_with("--")) file = a;
    else ok = false;
  }
  if (!ok || file.empty() || width < 200 || height < 200) {
    std::cerr << "usage: uiscript [--screen SHOTDIR [--size WxH] | --tab-order] SCRIPT\n";
    return 2;
  }
  std::ifstream in(file);
  if (!in) {
    std::cerr << "uiscript: cannot read " << file << '\n';
    return 2;
  }
  qv::InstallRuntimeHooks();
  qv::demo::registerDemo();
  qv::registerQVale4();
  qv::zuvidu::registerZuvidu();
  qv::demo::registerMemberFormCaller();
  qv::numfind::registerNumfind();
  qv::demo::registerNumfindData();
  qv::demo::registerZuviduData();
  if (tabOrder) return qv::demo::runCheckingTabOrder(in, std::cout) == 0 ? 0 : 1;
  if (!screen.empty()) return qv::demo::runOnScreen(in, std::cout, screen, width, height, argc, argv) == 0 ? 0 : 1;
  return qv::ui::runScript(in, std::cout) == 0 ? 0 : 1;
}
