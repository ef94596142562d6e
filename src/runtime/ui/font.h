// A font as the program names it: a face name, a size in points, a weight
// (400 regular, 700 bold) with italic, underline and strike-out. The font
// dialog hands one back; windows and controls show their texts in one.
#pragma once
#include <string>
#include <string_view>

namespace qv::ui {

inline constexpr int kRegularWeight = 400, kBoldWeight = 700;

struct Font {
  std::string name;                                   // "" = the face of what holds it
  int size = 0, colour = 0, weight = kRegularWeight;  // size 0 = the size of what holds it
  bool italic = false, underline = false, strikeOut = false;
  bool bold() const { return weight >= kBoldWeight; }
  friend bool operator==(const Font&, const Font&) = default;
};

// Style bits for font(): font("Tahoma", 10, Bold | Italic).
enum FontStyle : int { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };
Font font(std::string_view name, int size = 0, int style = Regular);

// The font as dumps and tests read it: "Tahoma 8 bold italic"; the face
// and size left to what holds it are not written.
std::string describe(const Font& f);

}  // namespace qv::ui
