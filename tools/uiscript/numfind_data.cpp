/*
 * Builds the members table a free-number script starts from, with one record for each argument,
 * and writes the dummy file once that table is closed. If the table can't be created or opened,
 * neither is written.
 */
#include "numfind_data.h"

#include <sstream>
#include <string>
#include <vector>

#include "data/members.h"
#include "data_args.h"
#include "numfind/numfind.h"
#include "runtime/db/file.h"
#include "runtime/ui/script.h"

namespace qv::demo {

namespace {

void makeData(fiber::Thread&, const std::vector<std::string>& args) {
  db::File<Members2> MBR;
  if (db::create(MBR) != 0 || db::open(MBR) != 0) return;
  std::int32_t id = 0;
  for (const std::string& a : args) {
    const std::vector<std::string> p = colonParts(a);
    db::clear(MBR);
    // IDs follow argument order: 2:Brown:Bob 5:Smith:Sue gives number 5 the ID 2.
    MBR.MemberID = ++id;
    MBR.MemberNumber = std::stoi(p.at(0));
    if (p.size() > 1) MBR.LastName = p[1];
    if (p.size() > 2) MBR.FirstName = p[2];
    MBR.Active = p.size() > 3 ? static_cast<std::uint8_t>(std::stoi(p[3])) : 1;
    db::add(MBR);
  }
  db::close(MBR);
  numfind::WriteDummyFile();
}

}  // namespace

void registerNumfindData() { ui::registerProgram("NumfindData", makeData); }

}  // namespace qv::demo
