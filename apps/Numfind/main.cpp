// Numfind: the free-number utility. It works on the data folder it is
// started in; no command line is read.
#include "common/runtime_setup.h"
#include "numfind/numfind.h"
#include "runtime/qtui/run.h"

int main(int argc, char** argv) {
  qv::InstallRuntimeHooks();
  qv::numfind::registerNumfind();
  return qv::qtui::run(argc, argv, [](qv::fiber::Thread& t) { qv::numfind::numfindProgram(t, {}); }, "Main");
}
