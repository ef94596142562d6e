// uiscript SCRIPT: runs a script of steps against the headless window
// runtime and prints a transcript; exit 0 when every expect holds.
// `start QVale4` runs the real program's start-up.
#include <fstream>
#include <iostream>

#include "common/runtime_setup.h"
#include "demo.h"
#include "memberform_caller.h"
#include "numfind/numfind.h"
#include "numfind_data.h"
#include "qvale4.h"
#include "runtime/ui/script.h"
#include "zuvidu/zuvidu.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: uiscript SCRIPT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "uiscript: cannot read " << argv[1] << '\n';
    return 2;
  }
  qv::InstallRuntimeHooks();
  qv::demo::registerDemo();
  qv::registerQVale4();
  qv::zuvidu::registerZuvidu();
  qv::demo::registerMemberFormCaller();
  qv::numfind::registerNumfind();
  qv::demo::registerNumfindData();
  return qv::ui::runScript(in, std::cout) == 0 ? 0 : 1;
}
