// Controls of a window. A window owns its controls; procedures reach them
// by id (w["?OK"]) and change them through the setters, which tell the
// renderer. A value control shows its bound variable through its picture:
// typing changes only the screen, accepting the field deformats into the
// variable, display() pushes the variable back to the screen.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/font.h"
#include "runtime/ui/value.h"

namespace qv::ui {

class Window;

enum class ControlKind {
  Prompt, String, Entry, Text, RichText, Check, Option, Radio, DropList, Combo, Spin,
  Sheet, Tab, Button, Image, Region, Group, Progress, List,
  Menu, Item, Separator,  // the menu bar of a window: menus, their items, separators
};
std::string_view kindName(ControlKind k);

// Colour values are R + 256*G + 65536*B; -1 is the renderer's own colour.
inline constexpr int kDefaultColour = -1;
struct Colours {
  int text = kDefaultColour, background = kDefaultColour;
  int selectedText = kDefaultColour, selectedBackground = kDefaultColour;
  friend bool operator==(const Colours&, const Colours&) = default;
};

enum class ImageMode { Plain, Stretched, Centred, Tiled };

// How a window or container lays out its controls (runtime/ui/layout.h).
enum class Layout {
  Inferred,  // placed when every control has a size, in rows when none has
  Placed,    // each control at its declared place and size
  Rows,      // rows the renderer works out; positions only tell which controls share a row
};

// The parent of a frame's toolbar buttons and toolbar text field.
inline constexpr std::string_view kToolbar = "#toolbar";
// The toolbar's height in window units: a window's size includes its
// toolbar, and what lies below it has the rest.
inline constexpr int kToolbarHeight = 18;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;  // dialog units; 0 = renderer's choice
};

class Control {
 public:
  Control(Window& w, ControlKind kind, std::string id);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& id() const { return id_; }
  ControlKind kind() const { return kind_; }
  Window& window() const { return *window_; }

  // What the control shows: its caption (prompt, button, tab, check, radio)
  // or, for value controls, its screen text.
  const std::string& text() const { return text_; }
  Control& text(std::string_view s);
  const std::string& screen() const { return screen_; }
  const std::string& picture() const { return picture_; }
  Control& picture(std::string_view p);
  const Binding& binding() const { return binding_; }
  Control& bind(Binding b);

  // Also false while its procedure is not available or what holds it
  // (menu, group, option, sheet, tab) is disabled.
  bool enabled() const;
  Control& enable(bool on = true);
  Control& disable() { return enable(false); }
  bool hidden() const { return hidden_; }
  Control& hide(bool on = true);
  Control& unhide() { return hide(false); }
  // Shown: neither hidden itself nor on a hidden parent or another tab.
  bool visible() const;
  bool readOnly() const { return readOnly_; }
  Control& readOnly(bool on);
  // Entry options: typed letters become capitals; the screen shows a mask.
  bool upper() const { return upper_; }
  Control& upper(bool on);
  bool password() const { return password_; }
  Control& password(bool on);

  const std::string& tip() const { return tip_; }
  Control& tip(std::string_view s);
  const std::string& statusText() const { return status_; }
  Control& statusText(std::string_view s);
  const Colours& colours() const { return colours_; }
  Control& colours(Colours c);
  // The control's own font, its colour aside (colours() gives that). What
  // it leaves open, face or size, comes from the group, option or tab it
  // sits on, then from the window; its weight and style are its own.
  const std::optional<Font>& font() const { return font_; }
  Control& font(Font f);
  Control& font(std::string_view name, int size = 0, int style = Regular) { return font(ui::font(name, size, style)); }
  // The font the control is shown in; none when neither it, what holds it
  // nor its window names one (the program's font).
  std::optional<Font> shownFont() const;
  const Rect& at() const { return at_; }
  Control& at(int x, int y, int width = 0, int height = 0);
  // The sheet tab, group or area this control sits on ("" = the window).
  const std::string& parent() const { return parent_; }
  Control& parent(std::string_view id);
  // A container's layout of the controls on it.
  Layout layout() const { return layout_; }
  Control& layout(Layout l) {
    layout_ = l;
    return *this;
  }
  // A button that opens a help topic of its own when pressed; a button
  // "?Help" without one opens its window's topic (Window::helpTopic). The
  // procedure never sees the press.
  const std::string& helpTopic() const { return helpTopic_; }
  const std::string& helpNotFound() const { return helpNotFound_; }
  const std::string& helpCaption() const { return helpCaption_; }
  Control& helpTopic(std::string_view topic, std::string_view notFound = "Not Found",
                     std::string_view caption = "Help topic") {
    helpTopic_ = std::string(topic);
    helpNotFound_ = std::string(notFound);
    helpCaption_ = std::string(caption);
    return *this;
  }

  // Buttons, menu items and toolbar buttons that start or call a procedure
  // are enabled only while it is registered.
  const std::string& procedure() const { return procedure_; }
  Control& procedure(std::string_view name);
  bool isDefault() const { return default_; }
  Control& makeDefault(bool on = true);
  const std::string& icon() const { return icon_; }  // button or image file / resource
  Control& icon(std::string_view s);
  ImageMode imageMode() const { return imageMode_; }
  Control& imageMode(ImageMode m);
  const std::string& cursor() const { return cursor_; }  // region's mouse pointer
  Control& cursor(std::string_view s);
  // Region: a horizontal scroll bar for contents wider than it (the
  // default); without one its contents are fitted to its width.
  bool horizontalScroll() const { return horizontalScroll_; }
  Control& horizontalScroll(bool on) {
    if (horizontalScroll_ != on) {
      horizontalScroll_ = on;
      changed();
    }
    return *this;
  }

  // Check: the values the variable takes when ticked and not ticked.
  // Radio: the value its option group takes when it is chosen.
  const std::string& trueValue() const { return trueValue_; }
  const std::string& falseValue() const { return falseValue_; }
  Control& values(std::string_view on, std::string_view off = {});
  bool checked() const;  // check, menu item: screen equals the true value; radio: its group holds its value
  Control& check(bool on);  // ticks a check or a menu item on the screen
  // Menu item or button accelerator ("Ctrl+M", "F5").
  const std::string& accelerator() const { return accelerator_; }
  Control& accelerator(std::string_view k);

  // Drop list and combo choices ("Active|Inactive|All").
  const std::vector<std::string>& choices() const { return choices_; }
  Control& choices(std::string_view list);
  // Spin range and step.
  double low() const { return low_; }
  double high() const { return high_; }
  double step() const { return step_; }
  Control& range(double low, double high, double step = 1);
  // A typed value outside the range is taken as the nearer end of it,
  // instead of being refused with a beep.
  bool clampsInput() const { return clampInput_; }
  Control& clampInput(bool on = true);

  // Sheet: the chosen tab, 1-based, and its tabs' ids in order.
  int choice() const { return choice_; }
  Control& choose(int tab);
  // Gathered again only when the window gained controls since: a tab's
  // visibility asks for them at every look.
  const std::vector<Control*>& tabs() const;
  bool tabsHidden() const { return tabsHidden_; }
  Control& hideTabs(bool on = true);

  // Progress 0..100.
  int progress() const { return progress_; }
  Control& progress(int percent);

  // Rich text: the most characters the user may type (the text without its
  // formatting); typing that takes a text past it beeps and is dropped,
  // while a longer text already held is never cut. 0: no limit.
  int typedLimit() const { return typedLimit_; }
  Control& typedLimit(int characters) {
    typedLimit_ = characters;
    return *this;
  }
  // The most characters typing may leave in a text field: its picture's
  // width, and never more than its variable holds (a memo's width for a
  // text box). Keys or a paste that would take the text past it are
  // refused whole, while a longer text already shown is never cut. 0: no
  // limit (no text field, or neither sets one).
  int textWidth() const;
  // A control clicked, never tabbed to (a date's calendar button beside
  // it): Tab goes from the field before it to the field after.
  bool tabStop() const { return tabStop_; }
  Control& tabStop(bool on) {
    tabStop_ = on;
    return *this;
  }
  // Multi-line text and rich text take Enter as a line break.
  bool multiLine() const { return kind_ == ControlKind::Text || kind_ == ControlKind::RichText; }
  // Kinds whose value the user edits and that take part in accept-all.
  bool isField() const;
  bool takesFocus() const;

  // Pushes the variable to the screen / deformats the screen into it.
  // A value the screen already shows, untouched since, is not formatted
  // again; one wider than the picture shows is shown whole, never as '#'.
  // Text typed into the field and not yet accepted stays as it is: no
  // refresh of the window puts another value in its place unseen, so what
  // is saved is what the field shows. replaceTyped() shows the variable
  // over it, where the user asked for another value (the ditto key, a
  // spin's step) or a refused one goes back to the value before.
  void display();
  void replaceTyped();
  bool take();
  // The last take() refused text that is no value of the picture, or a
  // number wider than the picture shows or the variable holds: the text
  // stays as typed and the message of ui::refusalText says why (a spin's
  // value outside its range is refused by a beep instead).
  bool refusedAsTyped() const { return refusal_ != Refusal::None; }
  bool refusedAsTooWide() const { return refusal_ == Refusal::TooWide; }
  // The largest number the field takes: what its variable holds and, for
  // an amount, its picture shows whole (none for no number picture).
  std::optional<base::Decimal> largest() const;
  // A form's own check refused the value just taken: the field shows the
  // text it was typed as again, to be corrected or left as it stands.
  void retype();
  // The field's name in that message; blank: its prompt's text.
  const std::string& fieldName() const { return fieldName_; }
  Control& fieldName(std::string_view name) {
    fieldName_ = std::string(name);
    return *this;
  }
  // A button that abandons the window (Cancel): pressing it leaves a field
  // whose text is refused without a word, for nothing is taken from it.
  bool abandons() const { return abandons_; }
  Control& abandons(bool on) {
    abandons_ = on;
    return *this;
  }
  // The screen as the user changes it (no variable is touched).
  void setScreen(std::string_view s);

 protected:
  void changed();

 private:
  friend class Window;
  bool tooWide(const Value& v) const;
  Window* window_;
  ControlKind kind_;
  std::string id_;
  std::string text_, screen_, picture_, tip_, status_, parent_, procedure_, icon_, cursor_, accelerator_;
  std::string trueValue_ = "1", falseValue_ = "0";
  std::string fieldName_;
  Binding binding_;
  // The value display() last showed; the screen (or choice) is its
  // formatting while `shownValid_` holds.
  Value shown_;
  bool shownValid_ = false;
  bool enabled_ = true, hidden_ = false, readOnly_ = false, default_ = false, tabsHidden_ = false;
  mutable std::vector<Control*> tabs_;                   // a sheet's tabs, as gathered
  mutable std::size_t tabsFor_ = static_cast<std::size_t>(-1);  // the window's count of controls then
  bool upper_ = false, password_ = false, clampInput_ = false, horizontalScroll_ = true;
  enum class Refusal { None, NoValue, TooWide } refusal_ = Refusal::None;
  bool abandons_ = false, tabStop_ = true;
  std::string taken_, takenShown_;  // the text the last take() read, and what it showed then
  int typedLimit_ = 0;
  Colours colours_;
  std::optional<Font> font_;
  Rect at_;
  Layout layout_ = Layout::Inferred;
  std::string helpTopic_, helpNotFound_, helpCaption_;
  ImageMode imageMode_ = ImageMode::Plain;
  std::vector<std::string> choices_;
  double low_ = 0, high_ = 0, step_ = 1;
  int choice_ = 1, progress_ = 0;
};

}  // namespace qv::ui
