// uiscript SCRIPT: runs a script of steps against the headless window
// runtime and prints a transcript; exit 0 when every expect holds.
#include <fstream>
#include <iostream>

#include "demo.h"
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
  qv::demo::registerDemo();
  qv::zuvidu::registerZuvidu();
  return qv::ui::runScript(in, std::cout) == 0 ? 0 : 1;
}
