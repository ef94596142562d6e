#include "runtime/ui/control.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/window.h"

namespace qv::ui {

std::string_view kindName(ControlKind k) {
  static const char* names[] = {"prompt", "string", "entry", "text", "richtext", "check", "option", "radio",
                                "droplist", "combo", "spin", "sheet", "tab", "button", "image", "region",
                                "group", "progress", "list", "menu", "item", "separator"};
  return names[static_cast<int>(k)];
}

Control::Control(Window& w, ControlKind kind, std::string id) : window_(&w), kind_(kind), id_(std::move(id)) {}

void Control::changed() { window_->changed(this); }

#define QV_SETTER(name, field, type)    \
  Control& Control::name(type v) {      \
    field = v;                          \
    changed();                          \
    return *this;                       \
  }
QV_SETTER(readOnly, readOnly_, bool)
QV_SETTER(upper, upper_, bool)
QV_SETTER(password, password_, bool)
QV_SETTER(colours, colours_, Colours)
QV_SETTER(imageMode, imageMode_, ImageMode)
QV_SETTER(makeDefault, default_, bool)
QV_SETTER(hideTabs, tabsHidden_, bool)
#undef QV_SETTER

#define QV_TEXT_SETTER(name, field)           \
  Control& Control::name(std::string_view v) { \
    field = std::string(v);                    \
    changed();                                 \
    return *this;                              \
  }
QV_TEXT_SETTER(text, text_)
QV_TEXT_SETTER(tip, tip_)
QV_TEXT_SETTER(statusText, status_)
QV_TEXT_SETTER(parent, parent_)
QV_TEXT_SETTER(procedure, procedure_)
QV_TEXT_SETTER(icon, icon_)
QV_TEXT_SETTER(cursor, cursor_)
QV_TEXT_SETTER(accelerator, accelerator_)
#undef QV_TEXT_SETTER

Control& Control::picture(std::string_view p) {
  picture_ = std::string(p);
  shownValid_ = false;
  display();
  return *this;
}

Control& Control::bind(Binding b) {
  binding_ = std::move(b);
  shownValid_ = false;
  display();
  return *this;
}

bool Control::enabled() const {
  if (!enabled_ || (!procedure_.empty() && !fiber::available(procedure_))) return false;
  // A disabled menu, group, option, sheet or tab disables what it holds.
  Control* p = parent_.empty() ? nullptr : window_->find(parent_);
  return !p || p->enabled();
}

Control& Control::enable(bool on) {
  enabled_ = on;
  changed();
  return *this;
}

Control& Control::hide(bool on) {
  hidden_ = on;
  changed();
  return *this;
}

Control& Control::font(Font f) {
  font_ = std::move(f);
  changed();
  return *this;
}

namespace {

// inner where it says, outer for the face and size it leaves open.
Font within(const Font& inner, const std::optional<Font>& outer) {
  Font f = inner;
  if (outer) {
    if (f.name.empty()) f.name = outer->name;
    if (f.size <= 0) f.size = outer->size;
  }
  return f;
}

}  // namespace

std::optional<Font> Control::shownFont() const {
  std::optional<Font> outer;
  if (const Control* p = parent_.empty() || parent_ == kToolbar ? nullptr : window_->find(parent_))
    outer = p->shownFont();
  else
    outer = window_->font();
  if (!font_) return outer;
  return within(*font_, outer);
}

Font font(std::string_view name, int size, int style) {
  Font f;
  f.name = std::string(name);
  f.size = size;
  f.weight = style & Bold ? kBoldWeight : kRegularWeight;
  f.italic = style & Italic;
  f.underline = style & Underline;
  return f;
}

std::string describe(const Font& f) {
  std::string s = f.name;
  auto word = [&s](const std::string& w) {
    if (!s.empty()) s += ' ';
    s += w;
  };
  if (f.size > 0) word(std::to_string(f.size));
  if (f.bold()) word("bold");
  if (f.italic) word("italic");
  if (f.underline) word("underline");
  if (f.strikeOut) word("strike-out");
  return s.empty() ? "regular" : s;
}

bool Control::visible() const {
  if (hidden_) return false;
  if (parent_.empty()) return true;
  if (parent_ == kToolbar) return window_->toolbarShown();
  Control* p = window_->find(parent_);
  if (!p) return true;
  if (p->kind_ == ControlKind::Tab) {
    Control* sheet = window_->find(p->parent_);
    if (sheet) {
      const auto& tabs = sheet->tabs();
      int n = sheet->choice_;
      if (n < 1 || n > static_cast<int>(tabs.size()) || tabs[n - 1] != p) return false;
    }
  }
  return p->visible();
}

Control& Control::at(int x, int y, int width, int height) {
  at_ = {x, y, width, height};
  changed();
  return *this;
}

Control& Control::values(std::string_view on, std::string_view off) {
  trueValue_ = std::string(on);
  falseValue_ = std::string(off);
  shownValid_ = false;
  display();
  return *this;
}

bool Control::checked() const {
  if (kind_ == ControlKind::Radio) {
    Control* group = window_->find(parent_);
    return group && base::textEquals(group->screen_, trueValue_);
  }
  return base::textEquals(screen_, trueValue_);
}

Control& Control::check(bool on) {
  setScreen(on ? trueValue_ : falseValue_);
  return *this;
}

Control& Control::choices(std::string_view list) {
  choices_.clear();
  std::size_t start = 0;
  while (start <= list.size() && !list.empty()) {
    std::size_t bar = list.find('|', start);
    if (bar == std::string_view::npos) bar = list.size();
    choices_.emplace_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  changed();
  return *this;
}

Control& Control::range(double low, double high, double step) {
  low_ = low;
  high_ = high;
  step_ = step;
  changed();
  return *this;
}

Control& Control::clampInput(bool on) {
  clampInput_ = on;
  return *this;
}

Control& Control::choose(int tab) {
  choice_ = tab;
  shownValid_ = false;
  changed();
  return *this;
}

const std::vector<Control*>& Control::tabs() const {
  // A window only ever gains controls, and a tab keeps its sheet.
  const auto& all = window_->controls();
  if (tabsFor_ == all.size()) return tabs_;
  tabs_.clear();
  for (auto& c : all)
    if (c->kind_ == ControlKind::Tab && c->parent_ == id_) tabs_.push_back(c.get());
  tabsFor_ = all.size();
  return tabs_;
}

Control& Control::progress(int percent) {
  progress_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  changed();
  return *this;
}

bool Control::isField() const {
  switch (kind_) {
    case ControlKind::Entry: case ControlKind::Text: case ControlKind::RichText: case ControlKind::Check:
    case ControlKind::Option: case ControlKind::DropList: case ControlKind::Combo: case ControlKind::Spin:
      return true;
    default:
      return false;
  }
}

bool Control::takesFocus() const {
  switch (kind_) {
    case ControlKind::Prompt: case ControlKind::String: case ControlKind::Image: case ControlKind::Group:
    case ControlKind::Progress: case ControlKind::Tab: case ControlKind::Menu: case ControlKind::Item:
    case ControlKind::Separator: case ControlKind::Region: case ControlKind::Option:
      return false;
    case ControlKind::Button:
      // A toolbar's buttons are clicked, never tabbed to: the focus (and the
      // hint its control shows in the status bar) stays where it was.
      return parent_ != kToolbar && visible() && enabled();
    default:
      return visible() && enabled();
  }
}

namespace {

// The same value as written out: of one kind, a decimal with its scale, a
// real to the bit (a negative zero is not a zero).
bool sameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  switch (a.index()) {
    case 0: return std::get<std::string>(a) == std::get<std::string>(b);
    case 1: return std::get<std::int64_t>(a) == std::get<std::int64_t>(b);
    case 2: return std::bit_cast<std::uint64_t>(std::get<double>(a)) == std::bit_cast<std::uint64_t>(std::get<double>(b));
    default: {
      const base::Decimal &x = std::get<base::Decimal>(a), &y = std::get<base::Decimal>(b);
      return x.units() == y.units() && x.scale() == y.scale();
    }
  }
}

// A number the picture cannot show whole: its width of '#'.
bool overflows(std::string_view text) {
  return text.find('#') != std::string_view::npos && text.find_first_not_of("# ") == std::string_view::npos;
}

// The screen's text reads as number v.
bool readsAs(std::string_view screen, std::string_view picture, const Value& v) {
  if (base::Picture(picture).kind() != base::Picture::Kind::Number) return false;
  Value out;
  return deformat(screen, picture, v, out) && Binding::asDecimal(out) == Binding::asDecimal(v);
}

}  // namespace

void Control::display() {
  if (!binding_ || window_->edited(*this)) return;
  Value v = binding_.get();
  // Neither the variable nor the screen changed since it was last shown.
  if (shownValid_ && sameValue(v, shown_)) {
    changed();
    return;
  }
  switch (kind_) {
    case ControlKind::Check:
      screen_ = base::textEquals(toText(v), trueValue_) ? trueValue_ : falseValue_;
      break;
    case ControlKind::Option:
      screen_ = toText(v);
      break;
    case ControlKind::Sheet:
      choice_ = static_cast<int>(Binding::asInteger(v));
      break;
    default: {
      std::string text = format(v, picture_);
      // A value wider than the picture (outside data) is shown whole: the
      // user reads it and may correct it, and OK takes it as it stands.
      if (overflows(text)) text = readsAs(screen_, picture_, v) ? screen_ : format(v, picture_ + "W");
      screen_ = std::move(text);
    }
  }
  shown_ = std::move(v);
  shownValid_ = true;
  changed();
}

void Control::replaceTyped() {
  window_->markEdited(*this, false);
  display();
}

void Control::retype() {
  // Only over the value that take() showed: a value shown since stays.
  if (taken_.empty() || screen_ != takenShown_ || window_->edited(*this)) return;
  setScreen(taken_);
}

int Control::textWidth() const {
  int most = 0;
  switch (kind_) {
    case ControlKind::Entry: case ControlKind::Combo: {
      const base::Picture p(picture_);
      if (p.kind() != base::Picture::Kind::Text) return 0;
      most = p.width();
      break;
    }
    case ControlKind::Text:
      break;
    default:
      return 0;
  }
  const int holds = binding_.width();
  if (holds > 0 && (most == 0 || holds < most)) most = holds;
  return most;
}

std::optional<base::Decimal> Control::largest() const {
  const base::Picture p(picture_);
  if (p.kind() != base::Picture::Kind::Number) return std::nullopt;
  // An amount is never wider than its picture shows; a whole number (an
  // identifier such as a member number) is shown whole as the variable
  // holds it.
  std::optional<base::Decimal> most = binding_.largest();
  if (p.places() > 0 && (!most || base::largestShown(p) < *most)) most = base::largestShown(p);
  return most;
}

bool Control::take() {
  refusal_ = Refusal::None;
  if (!binding_ || readOnly_) return true;
  Value like = binding_.get(), out;
  if (kind_ == ControlKind::Sheet) {
    binding_.set(Value(static_cast<std::int64_t>(choice_)));
    return true;
  }
  bool plain = kind_ == ControlKind::Check || kind_ == ControlKind::Option;
  if (!deformat(screen_, plain ? std::string_view() : std::string_view(picture_), like, out)) {
    refusal_ = Refusal::NoValue;
    return false;
  }
  if (kind_ == ControlKind::Spin) {
    double d = Binding::asReal(out);
    // A spin box that shows no value as blank takes a cleared field as no
    // value: the window's own checks say what is missing.
    const bool cleared = d == 0 && base::clip(screen_).empty() && base::Picture(picture_).blankWhenZero();
    if ((d < low_ || d > high_) && !cleared) {
      if (!clampInput_) return false;
      out = Value(std::clamp(d, low_, high_));
    }
  } else if (window_->edited(*this) && tooWide(out)) {
    // Typed wider than the field shows or its variable holds: refused as
    // the field is left, never stored to show as '#' or cut. A value
    // already stored so (untouched since it was shown) stays as it is.
    refusal_ = Refusal::TooWide;
    return false;
  }
  taken_ = screen_;
  binding_.set(out);
  replaceTyped();  // the screen shows the variable as stored (cut, rounded)
  takenShown_ = screen_;
  return true;
}

bool Control::tooWide(const Value& v) const {
  const auto most = largest();
  if (!most) return false;
  const base::Decimal d = Binding::asDecimal(v);
  return d > *most || -d > *most || (base::Picture(picture_).places() > 0 && overflows(format(v, picture_)));
}

void Control::setScreen(std::string_view s) {
  screen_ = std::string(s);
  shownValid_ = false;
  window_->markEdited(*this, true);
  changed();
}

}  // namespace qv::ui
