// The custom letter font: one font for the four letter runs, kept as four
// keys of the [Fonts] section of the user settings file. Their names carry
// the account-format run's name whichever run reads or writes them.
#include <string>

#include "common/globals.h"
#include "letters/letterruns.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/font.h"

namespace qv {

namespace {

constexpr const char* kSection = "Fonts";
constexpr const char* kName = "FontNameRpt_LettersACFormat";
constexpr const char* kSize = "FontSizeRpt_LettersACFormat";
constexpr const char* kColour = "FontColorRpt_LettersACFormat";
constexpr const char* kStyle = "FontStyleRpt_LettersACFormat";
// The style number: the weight in its low bits, then the three effects.
constexpr int kWeightBits = 2047, kItalic = 4096, kUnderline = 8192, kStrikeOut = 16384;

ui::Font readFont(const std::string& ini) {
  ui::Font f;
  f.name = base::firstChars(base::readIni(ini, kSection, kName), 32);
  f.size = static_cast<int>(base::readIniInt(ini, kSection, kSize));
  f.colour = static_cast<int>(base::readIniInt(ini, kSection, kColour));
  const auto style = static_cast<int>(base::readIniInt(ini, kSection, kStyle));
  f.weight = (style & kWeightBits) != 0 ? style & kWeightBits : ui::kRegularWeight;
  f.italic = (style & kItalic) != 0;
  f.underline = (style & kUnderline) != 0;
  f.strikeOut = (style & kStrikeOut) != 0;
  return f;
}

void writeFont(const std::string& ini, const ui::Font& f) {
  const int style = (f.weight & kWeightBits) | (f.italic ? kItalic : 0) | (f.underline ? kUnderline : 0) |
                    (f.strikeOut ? kStrikeOut : 0);
  base::writeIni(ini, kSection, kName, f.name);
  base::writeIni(ini, kSection, kSize, std::to_string(f.size));
  base::writeIni(ini, kSection, kColour, std::to_string(f.colour));
  base::writeIni(ini, kSection, kStyle, std::to_string(style));
}

}  // namespace

void chooseLetterFont(report::ReportLayout& layout) {
  const std::string ini = GLO.UserIniFile.str();
  ui::Font chosen = readFont(ini);
  if (!ui::fontDialog("Select Custom Font for Report", chosen)) return;
  chosen.name = base::firstChars(chosen.name, 32);
  report::Font f = layout.font;
  if (!base::clip(chosen.name).empty()) f.face = chosen.name;
  if (chosen.size > 0) f.size = chosen.size;
  f.color = static_cast<std::uint32_t>(chosen.colour);
  f.bold = chosen.bold();
  f.italic = chosen.italic;
  f.underline = chosen.underline;
  f.strikeOut = chosen.strikeOut;
  layout.setFontEverywhere(f);
  writeFont(ini, chosen);
}

}  // namespace qv
