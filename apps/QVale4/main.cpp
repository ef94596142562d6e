// QVale4: the membership program.
#include "common/runtime_setup.h"
#include "qvale4.h"
#include "runtime/qtui/run.h"

int main(int argc, char** argv) {
  qv::InstallRuntimeHooks();
  qv::registerQVale4();
  // The name must match the start procedure registerQVale4 registers, so registration comes first.
  return qv::qtui::run(argc, argv, "QVale4");
}
