// zuvidu: the backup and restore utility.
#include <iostream>
#include <string>
#include <vector>

#include "common/runtime_setup.h"
#include "runtime/qtui/run.h"
#include "zuvidu/zuvidu.h"

int main(int argc, char** argv) {
  // A bad /PATH ends the program before anything is opened or written.
  if (argc > 1 && qv::zuvidu::isPathSwitch(argv[1])) {
    qv::zuvidu::PathSwitch p;
    std::string why;
    if (!qv::zuvidu::parsePathSwitch(argv[1], p, &why)) {
      std::cerr << "zuvidu: " << why << std::endl;
      return 2;
    }
  }
  qv::InstallRuntimeHooks();
  qv::zuvidu::registerZuvidu();
  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = qv::qtui::run(
      argc, argv, [args](qv::fiber::Thread& t) { qv::zuvidu::zuviduProgram(t, args); }, "Main");
  return code != 0 ? code : qv::zuvidu::exitStatus();
}
