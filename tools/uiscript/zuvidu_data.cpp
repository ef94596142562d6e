/*
 * Registers a script program whose arguments each become either a drive folder entered in the
 * drive table or a generated file, and reloads the drives once all arguments are handled.
 */
#include "zuvidu_data.h"


#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/base/ini.h"
#include "runtime/ui/script.h"
#include "zuvidu/zuvidu.h"

namespace qv::demo {

namespace {

namespace fs = std::filesystem;

// Bytes that compress somewhat, as data files do: runs of text with a
// changing number in them.
void writeFile(const std::string& name, long long size) {
  std::ofstream out(name, std::ios::binary);
  // Each 97-byte block is 60 repeats of one letter, then 37 varying printable characters: bytes 0
  // to 59 are 'a', byte 97 starts the 'b' run.
  for (long long i = 0; i < size; ++i) out.put(static_cast<char>(i % 97 < 60 ? 'a' + (i / 97) % 26 : ' ' + i % 61));
}

void makeData(fiber::Thread&, const std::vector<std::string>& args) {
  const std::string table = zuvidu::driveTableFile();
  if (!table.empty()) fs::create_directories(fs::path(table).parent_path());
  for (const std::string& a : args) {
    const auto colon = a.find(':');
    const std::string head = a.substr(0, colon);
    const std::string tail = colon == std::string::npos ? std::string() : a.substr(colon + 1);
    // Length alone decides: "A:30000" splits into "A" and "30000", a drive, so a file name needs
    // at least two characters.
    if (head.size() == 1) {
      const fs::path folder = fs::current_path() / ("drive_" + head);
      fs::create_directories(folder);
      base::writeIni(table, "drives", head, folder.string());
      if (!tail.empty()) {
        base::writeIni(table, "drives", head + ".Removable", "1");
        base::writeIni(table, "drives", head + ".Capacity", tail);
      }
    } else {
      // Without a size the file gets 1000 bytes; std::stoll throws if the text does not start with
      // a number.
      writeFile(head, tail.empty() ? 1000 : std::stoll(tail));
    }
  }
  zuvidu::reloadDrives();
}

}  // namespace

void registerZuviduData() { ui::registerProgram("ZuviduData", makeData); }

}  // namespace qv::demo
