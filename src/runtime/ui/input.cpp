#include "runtime/ui/input.h"

#include <algorithm>
#include <cctype>

#include "runtime/base/text.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/refusal.h"
#include "runtime/ui/typedtext.h"
#include "runtime/ui/window.h"

namespace qv::ui {
bool requestHelp(Window& w);
}

namespace qv::ui::input {

namespace {

bool refuse() {
  if (Desktop* d = Desktop::find()) d->beep();
  return false;
}

// A key or paste the control cannot take: the beep and a line saying why.
bool refuseKey(Window& w, const Control& c, std::string line = {}) {
  w.refuseKey(line.empty() ? keyRefusalText(c) : std::move(line));
  return false;
}

// The gate: the window's thread waits in this window's accept().
bool gate(Window& w) { return w.takesInput(); }

Control* usable(Window& w, std::string_view id) {
  Control* c = w.find(id);
  if (!c || !c->visible() || !c->enabled()) return nullptr;
  // An item of a menu that is disabled or hidden cannot be reached.
  if (c->kind() == ControlKind::Item || c->kind() == ControlKind::Menu)
    for (Control* m = w.find(c->parent()); m && m->kind() == ControlKind::Menu; m = w.find(m->parent()))
      if (!m->visible() || !m->enabled()) return nullptr;
  return c;
}

// Leaves the field with the focus when the user changed it; false when the
// field refuses what was typed (it keeps the text and says why, or, for a
// spin's value out of its range, beeps and shows its value again).
bool leaveFocused(Window& w) {
  Control* c = w.find(w.focus());
  if (c && c->isField() && !c->readOnly() && c->binding() && w.edited(*c) && !acceptField(w, c->id())) return false;
  // A field left for a button that abandons the window (a Cancel answered
  // No) still holds what was typed there: it is read now, as the focus goes
  // on to anything else, so that no check or save runs on the value before.
  for (const Control* typed : w.typedFields()) {
    if (!typed->isField() || typed->readOnly() || !typed->visible() || !typed->enabled()) continue;
    if (!acceptField(w, typed->id())) return false;
  }
  return true;
}

// `byKey`: the focus comes by Tab, Shift+Tab or Enter as Tab, and the
// field it enters has its whole text selected.
// False, the focus staying, when the field left refuses what was typed.
bool moveFocus(Window& w, std::string_view id, bool byKey = false) {
  if (w.focus() == id) return true;
  if (!leaveFocused(w)) {
    w.setFocus(w.focus(), true);
    return false;
  }
  w.setFocus(id, byKey);
  w.queue({EventKind::Selected, std::string(id)});
  return true;
}

// To a button that abandons the window (Cancel) the focus goes without
// reading the field left: nothing is taken from it, and whatever saves
// later reads every field again.
bool moveFocusTo(Window& w, const Control& c, bool byKey = false) {
  if (!c.abandons() || w.focus() == c.id()) return moveFocus(w, c.id(), byKey);
  w.setFocus(c.id(), byKey);
  w.queue({EventKind::Selected, c.id()});
  return true;
}

// Whether the focus may go to `id`: a field that refuses what was typed
// keeps the focus, its text selected for typing again.
bool focusTo(Window& w, std::string_view id, bool byKey) {
  if (!gate(w)) return refuse();
  Control* c = usable(w, id);
  if (!c || !c->takesFocus()) return refuse();
  return moveFocusTo(w, *c, byKey);
}

// Whether `c` lies in `container`, directly or in a container within it.
bool liesIn(const Window& w, const Control& c, const Control& container) {
  for (const Control* p = w.find(c.parent()); p; p = w.find(p->parent()))
    if (p == &container) return true;
  return false;
}

// The letter a control's text marks with "&" (upper case), 0 for none.
char marked(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// The control in sight that marks `letter`, first in Tab order.
Control* mnemonicControl(const Window& w, char letter) {
  const char want = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (Control* c : readingOrder(w)) {
    if (!c->visible() || !c->enabled() || marked(c->text()) != want) continue;
    switch (c->kind()) {
      case ControlKind::Button: case ControlKind::Check: case ControlKind::Radio: case ControlKind::Prompt:
      case ControlKind::Option:
        if (!onToolbar(*c)) return c;
        break;
      default:
        break;
    }
  }
  // A tab of a sheet in sight.
  for (auto& c : w.controls())
    if (c->kind() == ControlKind::Tab && !c->hidden() && c->enabled() && marked(c->text()) == want)
      if (Control* sheet = w.find(c->parent()); sheet && sheet->visible() && !sheet->tabsHidden()) return c.get();
  return nullptr;
}

}  // namespace

bool focus(Window& w, std::string_view id) { return focusTo(w, id, false); }

bool usesMnemonic(const Window& w, char letter) { return mnemonicControl(w, letter) != nullptr; }

bool mnemonic(Window& w, char letter) {
  if (!gate(w)) return refuse();
  Control* c = mnemonicControl(w, letter);
  if (!c) return refuse();
  switch (c->kind()) {
    case ControlKind::Tab: {
      Control* sheet = w.find(c->parent());
      const auto& tabs = sheet->tabs();
      const auto at = std::find(tabs.begin(), tabs.end(), c);
      return chooseTab(w, sheet->id(), static_cast<int>(at - tabs.begin()) + 1);
    }
    case ControlKind::Option:
      // An option group's letter goes to its chosen radio (its first when
      // none is chosen), as Tab enters it; nothing is chosen by it.
      for (Control* r : tabStops(w))
        if (r->kind() == ControlKind::Radio && r->parent() == c->id()) return focusTo(w, r->id(), true);
      return refuse();
    case ControlKind::Prompt: {
      // The prompt's field: the next control after it that takes the focus.
      const std::vector<Control*> order = readingOrder(w);
      for (auto it = std::find(order.begin(), order.end(), c); it != order.end(); ++it)
        if ((*it)->takesFocus()) return focusTo(w, (*it)->id(), true);
      return refuse();
    }
    default:
      return press(w, c->id());
  }
}

bool type(Window& w, std::string_view id, std::string_view text) {
  if (!gate(w)) return refuse();
  Control* c = usable(w, id);
  if (!c || !c->isField() || c->readOnly()) return refuse();
  if (c->typedLimit() > 0 && c->kind() == ControlKind::RichText) {
    int typed = typedLength(text);
    if (typed > c->typedLimit() && typed > typedLength(c->screen())) return refuse();
  }
  // Past the field's width the keys (or the paste) are refused whole, never
  // cut where they are stored: what the field shows is what is saved.
  if (const int most = c->textWidth(); most > 0) {
    const std::size_t typed = base::charCount(text);
    if (typed > static_cast<std::size_t>(most) && typed > base::charCount(c->screen()))
      return refuseKey(w, *c, widthRefusalText(*c));
  }
  if (!moveFocus(w, id)) return false;
  c->setScreen(c->upper() ? base::upper(text) : std::string(text));
  w.typedOver();
  return true;
}

bool typeKeys(Window& w, std::string_view text) {
  if (!gate(w)) return refuse();
  Control* c = usable(w, w.focus());
  if (!c || !c->takesFocus()) return refuse();
  switch (c->kind()) {
    case ControlKind::Entry: case ControlKind::Spin:
      if (c->readOnly()) return refuseKey(w, *c);
      return type(w, c->id(), w.wholeSelected() ? std::string(text) : c->screen() + std::string(text));
    case ControlKind::Text: case ControlKind::RichText:
      // A text box keeps its text when entered: typing goes on at its end.
      if (c->readOnly()) return refuseKey(w, *c);
      return type(w, c->id(), c->screen() + std::string(text));
    case ControlKind::Combo: case ControlKind::DropList: {
      // A closed list chooses the first entry the typed text begins; an
      // editable one takes the text as typed.
      const std::string typed = w.wholeSelected() ? std::string(text) : c->screen() + std::string(text);
      if (c->kind() == ControlKind::Combo) return type(w, c->id(), typed);
      for (const std::string& ch : c->choices())
        if (ch.size() >= text.size() && base::textEquals(std::string_view(ch).substr(0, text.size()), text))
          return chooseItem(w, c->id(), ch);
      return refuseKey(w, *c);
    }
    case ControlKind::List: {
      // A browse's list seeks a row by the characters typed; any other
      // list takes none.
      auto* l = static_cast<List*>(c);
      if (!l->locates() || text.empty()) return refuseKey(w, *c);
      for (char ch : text)
        if (!locate(w, c->id(), ch)) return false;
      return true;
    }
    default:
      return refuseKey(w, *c);  // a box, radio or button takes no text
  }
}

namespace {

// The field's text into its variable; false, said aloud, when it refuses it.
bool takeField(Window& w, Control& c) {
  if (c.take()) return true;
  if (c.refusedAsTyped()) {
    // No value of the field: the text stays as typed, selected for typing
    // over with the focus on it, and the window says why on its thread.
    w.setFocus(c.id(), true);
    w.refuseTyped(c);
    return false;
  }
  // A spin's value outside its range: the value before shows again,
  // selected for typing over, with the focus on it.
  c.replaceTyped();
  w.setFocus(c.id(), true);
  return refuse();
}

}  // namespace

bool acceptField(Window& w, std::string_view id) {
  if (!gate(w)) return refuse();
  Control* c = usable(w, id);
  if (!c || !c->isField()) return refuse();
  if (!takeField(w, *c)) return false;
  w.queue({EventKind::Accepted, std::string(id)});
  return true;
}

bool set(Window& w, std::string_view id, std::string_view text) {
  Control* c = w.find(id);
  if (c && c->kind() == ControlKind::Check) {
    if (!gate(w) || !usable(w, id) || c->readOnly()) return refuse();
    if (!moveFocus(w, id)) return false;
    bool on = text == "1" || text == c->trueValue() || text == "on" || text == "true";
    c->check(on);
    return acceptField(w, id);
  }
  if (c && (c->kind() == ControlKind::DropList || c->kind() == ControlKind::Combo)) return chooseItem(w, id, text);
  if (c && c->kind() == ControlKind::Radio) return press(w, id);
  if (c && c->kind() == ControlKind::Option) {
    // An option group is set by choosing the radio with that value.
    for (auto& r : w.controls())
      if (r->kind() == ControlKind::Radio && r->parent() == id && base::textEquals(r->trueValue(), text))
        return press(w, r->id());
    return refuse();
  }
  return type(w, id, text) && acceptField(w, id);
}

bool press(Window& w, std::string_view id) {
  if (!gate(w)) return refuse();
  Control* c = usable(w, id);
  if (!c) return refuse();
  std::string sid(id);
  switch (c->kind()) {
    case ControlKind::Item:
      w.queue({EventKind::Accepted, sid});  // a menu choice leaves the focus where it is
      return true;
    // The click ticks only when it goes through: the handler of the
    // control's "selected" may send the focus elsewhere and so drop it.
    // A read-only box or option group (a form in view mode) shows its value
    // and keeps it: the click is refused as typing into a read-only entry is.
    // A field left with text it refuses keeps the focus, and the press
    // goes no further: nothing acts on a value the user did not give.
    case ControlKind::Check:
      if (c->readOnly()) return refuse();
      if (!moveFocus(w, id)) return false;
      w.queuePress({EventKind::Accepted, sid}, id, [c] {
        c->check(!c->checked());
        c->take();
      });
      return true;
    case ControlKind::Radio: {
      Control* group = w.find(c->parent());
      if (!group || group->readOnly()) return refuse();
      if (!moveFocus(w, id)) return false;
      w.queuePress({EventKind::Accepted, group->id()}, id, [c, group] {
        group->setScreen(c->trueValue());
        group->take();
      });
      return true;
    }
    case ControlKind::Button:
    case ControlKind::Region:
    case ControlKind::Image:
      if (c->takesFocus() && !moveFocusTo(w, *c)) return false;
      w.queue({EventKind::Accepted, sid}, c->takesFocus());
      return true;
    default:
      return refuse();
  }
}

bool spin(Window& w, std::string_view id, int steps) {
  if (!gate(w)) return refuse();
  Control* c = usable(w, id);
  if (!c || c->kind() != ControlKind::Spin || c->readOnly()) return refuse();
  // A step after typing steps from the number typed, never from the value
  // before it: the text is read first, and one the spin refuses (no number,
  // or outside the range) is refused as leaving the field refuses it, with
  // no step.
  if (w.edited(*c) && (!moveFocus(w, id) || !takeField(w, *c))) return false;
  double v = Binding::asReal(c->binding().get()) + steps * c->step();
  if (v < c->low() || v > c->high()) return refuse();
  if (!moveFocus(w, id)) return false;
  c->binding().set(Value(v));
  c->replaceTyped();
  w.queue({EventKind::NewSelection, std::string(id)});
  return true;
}

namespace {

// The arrow and page keys on a list that holds all its rows: the
// selection moves among them, a page being the rows the list shows; at
// either end it stays.
bool stepSelection(Window& w, List& l, Key k) {
  if (l.count() == 0) return true;
  const int page = std::max(1, l.pageRows());
  int to = l.selected();
  switch (k) {
    case Key::Up: to -= 1; break;
    case Key::Down: to += 1; break;
    case Key::PageUp: to -= page; break;
    case Key::PageDown: to += page; break;
    case Key::Home: to = 1; break;
    default: to = l.count(); break;
  }
  to = std::clamp(to, 1, l.count());
  return to == l.selected() || chooseRow(w, l.id(), to);
}

}  // namespace

bool key(Window& w, std::string_view id, Key k) {
  if (!gate(w)) return refuse();
  if (!id.empty() && !usable(w, id)) return refuse();
  if (w.alerted(id, k)) {
    Event e{EventKind::AlertKey, std::string(id)};
    e.key = k;
    w.queue(e);
    return true;
  }
  Control* c = id.empty() ? w.find(w.focus()) : w.find(id);
  switch (k) {
    case Key::Enter:
      if (c && c->multiLine()) return type(w, c->id(), c->screen() + "\n");
      if (Desktop::current().enterAsTab && c) return focusTo(w, nextTabStop(w, c->id()), true);
      // A button with the focus is the one Enter presses, not the default.
      if (c && c->kind() == ControlKind::Button) return press(w, c->id());
      for (auto& b : w.controls())
        if (b->isDefault() && b->visible() && b->enabled()) return press(w, b->id());
      if (c && c->isField()) return acceptField(w, c->id());
      return true;
    case Key::Tab:
    case Key::BackTab: {
      const std::string next = nextTabStop(w, c ? c->id() : std::string(), k == Key::BackTab);
      return next.empty() || focusTo(w, next, true);
    }
    case Key::Escape:
      w.queue({EventKind::CloseWindow});
      return true;
    case Key::F1:
      return requestHelp(w) || true;
    case Key::Left: case Key::Right:
      // In an option group the arrows choose the radio before or after.
      if (c && c->kind() == ControlKind::Radio) {
        const std::string to = nextRadio(w, c->id(), k == Key::Left);
        return to.empty() || to == c->id() || press(w, to);
      }
      // On a sheet's tab strip they choose the tab before or after (not
      // round: the last tab stays the last).
      if (c && c->kind() == ControlKind::Sheet) {
        const auto& tabs = c->tabs();
        const int step = k == Key::Left ? -1 : 1;
        for (int n = c->choice() + step; n >= 1 && n <= static_cast<int>(tabs.size()); n += step)
          if (tabs[static_cast<std::size_t>(n - 1)]->enabled() && !tabs[static_cast<std::size_t>(n - 1)]->hidden())
            return chooseTab(w, c->id(), n);
      }
      return true;
    case Key::Up: case Key::Down:
      if (c && c->kind() == ControlKind::Radio) {
        const std::string to = nextRadio(w, c->id(), k == Key::Up);
        return to.empty() || to == c->id() || press(w, to);
      }
      if (c && c->kind() == ControlKind::Spin) return spin(w, c->id(), k == Key::Up ? 1 : -1);
      // A closed list box steps to the entry above or below its own.
      if (c && (c->kind() == ControlKind::DropList || c->kind() == ControlKind::Combo) && !c->choices().empty()) {
        const auto& choices = c->choices();
        auto at = std::find(choices.begin(), choices.end(), c->screen());
        std::ptrdiff_t i = at == choices.end() ? -1 : at - choices.begin();
        i = k == Key::Down ? i + 1 : i - 1;
        if (i < 0 || i >= static_cast<std::ptrdiff_t>(choices.size())) return true;  // at the end: stays
        return chooseItem(w, c->id(), choices[static_cast<std::size_t>(i)]);
      }
      [[fallthrough]];
    case Key::PageUp: case Key::PageDown: case Key::Home: case Key::End:
      if (c && c->kind() == ControlKind::List) {
        auto* l = static_cast<List*>(c);
        if (!l->paged()) return stepSelection(w, *l, k);
        static const Scroll how[] = {Scroll::Up, Scroll::Down, Scroll::PageUp, Scroll::PageDown, Scroll::Top,
                                     Scroll::Bottom};
        return scroll(w, c->id(), how[static_cast<int>(k) - static_cast<int>(Key::Up)]);
      }
      return true;
    default:
      return true;  // a key nobody alerted does nothing
  }
}

bool chooseTab(Window& w, std::string_view sheet, int tab) {
  if (!gate(w)) return refuse();
  Control* s = usable(w, sheet);
  // A sheet whose tab strip is hidden changes its tab only when the program does.
  if (!s || s->kind() != ControlKind::Sheet || s->tabsHidden()) return refuse();
  const auto& tabs = s->tabs();
  if (tab < 1 || tab > static_cast<int>(tabs.size()) || !tabs[tab - 1]->enabled() || tabs[tab - 1]->hidden())
    return refuse();
  // Choosing a tab leaves the field with the focus, as a click on the tab
  // strip does: a field that refuses what was typed keeps the focus and
  // its page.
  if (!leaveFocused(w)) {
    w.setFocus(w.focus(), true);
    return false;
  }
  w.queue({EventKind::TabChanging, std::string(sheet)});
  s->choose(tab);
  s->take();
  // The focus on the page left goes to the chosen page's first stop (the
  // tab strip when the page has none), whichever way the tabs were passed;
  // the procedure hears of the new page last, so its word on the focus holds.
  if (const Control* f = w.find(w.focus()); !f || !f->takesFocus()) {
    std::string to(sheet);
    for (Control* c : tabStops(w))
      if (liesIn(w, *c, *tabs[tab - 1])) {
        to = c->id();
        break;
      }
    moveFocus(w, to, true);  // the field left was taken above
  }
  w.queue({EventKind::NewSelection, std::string(sheet)});
  return true;
}

bool chooseRow(Window& w, std::string_view id, int row) {
  if (!gate(w)) return refuse();
  auto* l = dynamic_cast<List*>(usable(w, id));
  if (!l || row < 1 || row > l->count()) return refuse();
  if (!moveFocus(w, id)) return false;
  l->select(row);
  w.queue({EventKind::NewSelection, std::string(id)});
  return true;
}

bool mark(Window& w, std::string_view id, int row, bool on) {
  if (!gate(w)) return refuse();
  auto* l = dynamic_cast<List*>(usable(w, id));
  if (!l || !l->multiMark() || row < 1 || row > l->count()) return refuse();
  l->row(row).marked = on;
  l->changedRows();
  w.queue({EventKind::NewSelection, std::string(id)});
  return true;
}

bool toggleMark(Window& w, std::string_view id) {
  auto* l = dynamic_cast<List*>(w.find(id));
  if (!l || !l->multiMark() || l->selected() < 1) return refuse();
  return mark(w, id, l->selected(), !l->rows()[static_cast<std::size_t>(l->selected() - 1)].marked);
}

bool chooseItem(Window& w, std::string_view id, std::string_view choice) {
  if (!gate(w)) return refuse();
  Control* c = usable(w, id);
  if (!c || c->readOnly()) return refuse();
  bool known = false;
  for (auto& ch : c->choices())
    if (ch == choice) known = true;
  if (!known && c->kind() != ControlKind::Combo) return refuse();
  if (!moveFocus(w, id)) return false;
  c->setScreen(choice);
  c->take();
  w.queue({EventKind::NewSelection, std::string(id)});
  w.queue({EventKind::Accepted, std::string(id)});
  return true;
}

bool scroll(Window& w, std::string_view id, Scroll how, int thumb) {
  if (!gate(w)) return refuse();
  auto* l = dynamic_cast<List*>(usable(w, id));
  if (!l) return refuse();
  Event e{EventKind::Scroll, std::string(id)};
  e.scroll = how;
  e.number = how == Scroll::Drag ? (thumb < 0 ? 0 : thumb > 100 ? 100 : thumb) : 0;
  w.queue(e);
  return true;
}

bool locate(Window& w, std::string_view id, char ch) {
  if (!gate(w)) return refuse();
  auto* l = dynamic_cast<List*>(usable(w, id));
  if (!l) return refuse();
  if (!l->locates()) return refuseKey(w, *l);
  Event e{EventKind::Locate, std::string(id)};
  e.character = ch;
  w.queue(e);
  return true;
}

bool resizeColumn(Window& w, std::string_view id, int column, int width) {
  auto* l = dynamic_cast<List*>(w.find(id));
  if (!l) return false;
  l->columnWidth(column, width);  // the screen only: no event, so never refused
  return true;
}

bool fitColumn(Window& w, std::string_view id, int column) {
  auto* l = dynamic_cast<List*>(w.find(id));
  if (!l || !l->autoColumnWidth() || column < 1 || column > static_cast<int>(l->columns().size()) ||
      !l->columns()[std::size_t(column - 1)].resizable)
    return false;
  l->fitColumn(column);  // the screen only, as a dragged divider
  return true;
}

bool highlight(Window& w, std::string_view menuItem) {
  w.highlight(menuItem);
  return true;
}

bool resize(Window& w, int width, int height) {
  Placement p = w.placement();
  p.width = width;
  p.height = height;
  w.placement(p);
  // Sized events are coalesced: one waiting is enough.
  w.queue({EventKind::Sized});
  return true;
}

bool activate(Window& w) {
  Desktop& d = Desktop::current();
  if (d.active() == &w) return true;
  d.activate(w);
  // Browses refresh when they gain the focus; a busy window just comes forward.
  if (w.takesInput()) w.queue({EventKind::GainFocus});
  return true;
}

bool close(Window& w) {
  // Not refused: it waits in the queue until the thread waits there again.
  w.queue({EventKind::CloseWindow});
  return true;
}

bool answer(Question& q, int a, std::string_view value) { return Desktop::current().answer(q, a, value); }

}  // namespace qv::ui::input
