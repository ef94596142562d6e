// numfind-dummy [FOLDER]: writes the candidate list dummy.tps the
// free-number utility is delivered with (numbers 1 to 9999, blank names)
// into FOLDER (default: the working folder).
#include <iostream>

#include "numfind/numfind.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: numfind-dummy [FOLDER]\n";
    return 2;
  }
  if (argc == 2) qv::db::setDataFolder(argv[1]);
  if (int rc = qv::numfind::WriteDummyFile()) {
    std::cerr << "numfind-dummy: " << qv::db::lastError().text << " (" << rc << ")\n";
    return 1;
  }
  return 0;
}
