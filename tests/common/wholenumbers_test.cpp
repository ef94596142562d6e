// Every whole-number field the programs' files declare, at the largest value
// it holds and at 0, shown through every number picture the sources write
// (in a report's text field, a window's field, a list's column format, an
// export's description page): the number shows whole, never as '#'. The
// fields come from the record declarations and the pictures from the
// sources themselves, so a field or a picture added later is covered too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/club.h"
#include "data/control.h"
#include "data/csvfiles.h"
#include "data/letters.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/utility.h"
#include "numfind/files.h"
#include "runtime/base/picture.h"
#include "runtime/db/record.h"
#include "runtime/report/value.h"
#include "runtime/ui/value.h"
#include "zuvidu/files.h"

namespace qv {
namespace {

template <class... R>
std::vector<const db::Layout*> layouts() {
  return {&db::layoutOf<R>()...};
}

// Every number picture written in the sources, in a literal of its own or
// inside a list's column format ("~RC~L@n04@").
std::set<std::string> numberPictures() {
  static const std::regex picture(R"(@[nN]\$?[-(]?[0_*]?[0-9]+(\.[0-9]+)?[-)]?[bBwW]*)");
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(QV_SOURCE_DIR) + "/src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), picture); it != std::sregex_iterator(); ++it)
      found.insert(it->str());
  }
  return found;
}

// The number a picture's text shows: the digits before any point, with
// grouping, fill, blanks and sign set aside; none when it shows '#' or no
// digit.
std::optional<std::int64_t> shownNumber(std::string text) {
  if (text.find('#') != std::string::npos) return std::nullopt;
  text = text.substr(0, text.find('.'));
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  if (digits.empty()) return std::nullopt;
  return std::stoll(digits);
}

std::int64_t largestOf(const db::FieldInfo& f) {
  switch (f.kind) {
    case db::FieldKind::UInt8: return std::numeric_limits<std::uint8_t>::max();
    case db::FieldKind::Int16: return std::numeric_limits<std::int16_t>::max();
    default: return std::numeric_limits<std::int32_t>::max();
  }
}

TEST(WholeNumbers, EveryNumberFieldShowsWholeThroughEveryNumberPicture) {
  const auto files = layouts<Members2, MPhones, TEMPMEM, MTypes, Cats, PTypes, SubsRC, SundryRC, Letters, Labels,
                             Events, Contacts, ClubData, AssetRegister, UTILITY, SAVETAGS, DEFAULTS, LOG, Receipts, EXP,
                             EXPM, MER, INV, numfind::UNUSED, numfind::DUMMY, zuvidu::CFG, zuvidu::BFLOGM,
                             zuvidu::BFLOGI, zuvidu::BFLSels, zuvidu::RESTLOG>();
  const std::set<std::string> pictures = numberPictures();
  ASSERT_GT(pictures.size(), 20u);  // the sources were found
  std::vector<std::string> hidden;
  int fields = 0;
  for (const db::Layout* l : files)
    for (const db::FieldInfo& f : l->fields) {
      if (f.kind != db::FieldKind::UInt8 && f.kind != db::FieldKind::Int16 && f.kind != db::FieldKind::Int32) continue;
      ++fields;
      for (const std::string& text : pictures) {
        const base::Picture p(text);
        for (std::int64_t value : {largestOf(f), std::int64_t(0)}) {
          // A report's text field, and a window's field or a list's column.
          for (const std::string& shown :
               {report::formatValue(report::Value{value}, p), ui::format(ui::Value(value), text)}) {
            const bool blank = value == 0 && p.blankWhenZero();
            if (blank ? shown.find_first_not_of(' ') == std::string::npos : shownNumber(shown) == value) continue;
            hidden.push_back(l->prefix + ":" + f.name + " = " + std::to_string(value) + " through " + text +
                             " shows \"" + shown + "\"");
          }
        }
      }
    }
  EXPECT_GT(fields, 100);
  if (hidden.size() > 20) hidden.resize(20);
  EXPECT_THAT(hidden, testing::IsEmpty());
}

}  // namespace
}  // namespace qv
