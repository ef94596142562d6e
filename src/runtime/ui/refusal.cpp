#include "runtime/ui/refusal.h"

#include <cstdio>

#include "runtime/base/date.h"
#include "runtime/base/picture.h"
#include "runtime/ui/control.h"
#include "runtime/ui/window.h"

namespace qv::ui {

namespace {

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// A prompt's text as a name: its letter mark and a closing colon go.
std::string promptName(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  out = trimmed(out);
  if (!out.empty() && out.back() == ':') out.pop_back();
  return trimmed(out);
}

// The prompt declared just before the field (the one whose letter leads to
// it), when nothing that takes typing stands between them.
std::string fieldName(const Control& c, std::string_view otherwise = "This field") {
  if (!c.fieldName().empty()) return c.fieldName();
  const auto& controls = c.window().controls();
  for (auto it = controls.begin(); it != controls.end(); ++it) {
    if (it->get() != &c) continue;
    while (it != controls.begin()) {
      --it;
      if ((*it)->kind() == ControlKind::Prompt) return promptName((*it)->text());
      if ((*it)->isField()) break;
    }
    break;
  }
  return std::string(otherwise);
}

// A spin's end as the user types it: its places, no grouping.
std::string plainNumber(double d, int places) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, d);
  return text;
}

std::string whatItTakes(const Control& c) {
  const base::Picture p(c.picture());
  const std::string number = p.places() == 0 ? "a whole number" : "a number";
  // A spin box says its range; a field says the largest it takes when a
  // number was typed wider than that.
  if (c.kind() == ControlKind::Spin && p.kind() == base::Picture::Kind::Number && c.high() > c.low())
    return number + " from " + plainNumber(c.low(), p.places()) + " to " + plainNumber(c.high(), p.places());
  if (c.refusedAsTooWide())
    if (const auto most = c.largest())
      return number + " no larger than " + trimmed(base::format(*most, base::Picture("@n20." + std::to_string(p.places()))));
  switch (p.kind()) {
    case base::Picture::Kind::Date:
      return "a date such as " + trimmed(base::format(static_cast<std::int64_t>(base::Clock::today()), p));
    case base::Picture::Kind::Time:
      return "a time such as " + trimmed(base::format(static_cast<std::int64_t>(base::Clock::now()), p));
    case base::Picture::Kind::Number:
      if (p.places() == 0) return "a whole number such as 25";
      return "a number such as 25 or 25.5" + std::string(static_cast<std::size_t>(p.places() - 1), '0');
    default:
      return "a number such as 25";
  }
}

}  // namespace

std::string refusalText(const Control& c) { return fieldName(c) + " must be " + whatItTakes(c); }

namespace {

// A control's own text as a name ("&OK" is "OK", " GST Inclusive" is "GST
// Inclusive"), else its tip, else what it is.
std::string ownName(const Control& c, std::string_view otherwise) {
  if (std::string n = promptName(c.text()); !n.empty()) return n;
  if (std::string n = trimmed(c.tip()); !n.empty()) return n;
  return std::string(otherwise);
}

}  // namespace

std::string keyRefusalText(const Control& c) {
  switch (c.kind()) {
    case ControlKind::Radio: case ControlKind::Option:
      return ownName(c, "This group") + ": choose with the arrow keys or Space";
    case ControlKind::Check:
      return ownName(c, "This box") + ": tick or clear with Space";
    case ControlKind::Button:
      return ownName(c, "This button") + ": press with Space or Enter";
    case ControlKind::List:
      return fieldName(c, "The list") + ": choose with the arrow keys";
    case ControlKind::DropList:
      return fieldName(c, "The list") + ": choose with the arrow keys or an entry's first letter";
    case ControlKind::Sheet:
      return "The tabs: choose with the arrow keys";
    default:
      if (c.readOnly()) return fieldName(c) + " cannot be changed here";
      return fieldName(c) + ": this key is not taken here";
  }
}

std::string widthRefusalText(const Control& c) {
  return fieldName(c) + " takes no more than " + std::to_string(c.textWidth()) + " characters";
}

}  // namespace qv::ui
