#include "taborder.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

#include "runtime/ui/driver.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/script.h"
#include "runtime/ui/window.h"

namespace qv::demo {

namespace {

using ui::Control;
using ui::ControlKind;

// What holds a control as the layout sees it: its container, or for a tab
// page the sheet; "#toolbar" for the toolbar; "" for the window.
std::string holder(const ui::Window& w, const Control& c) {
  if (ui::onToolbar(c)) return std::string(ui::kToolbar);
  if (c.kind() == ControlKind::Tab) return c.parent();
  return ui::containerOf(w, c);
}

// The control and each container round it, innermost first, up to the window ("").
std::vector<std::string> chain(const ui::Window& w, const Control& c) {
  std::vector<std::string> out{c.id()};
  for (const Control* at = &c; at;) {
    const std::string h = holder(w, *at);
    out.push_back(h);
    if (h.empty() || h == ui::kToolbar) break;
    at = w.find(h);
  }
  if (!out.back().empty()) out.push_back("");
  return out;
}

// The stops as Tab goes round from the first.
std::vector<std::string> walkTabs(const ui::Window& w) {
  std::vector<std::string> walk;
  const std::string first = ui::nextTabStop(w, {});
  for (std::string s = first; !s.empty() && walk.size() <= w.controls().size();) {
    walk.push_back(s);
    s = ui::nextTabStop(w, s);
    if (s == first) break;
  }
  return walk;
}

std::size_t declared(const ui::Window& w, const std::string& id) {
  const auto& cs = w.controls();
  for (std::size_t i = 0; i < cs.size(); ++i)
    if (cs[i]->id() == id) return i;
  return cs.size();
}

// `b` is plainly read before `a`, both lying directly in `container`.
bool readBefore(const ui::Window& w, const std::string& container, const std::string& b, const std::string& a) {
  if (b == ui::kToolbar || a == ui::kToolbar) return b == ui::kToolbar && a != ui::kToolbar;
  if (container == ui::kToolbar || !ui::isPlaced(w, container)) return declared(w, b) < declared(w, a);
  const Control* cb = w.find(b);
  const Control* ca = w.find(a);
  if (cb->kind() == ControlKind::Tab || ca->kind() == ControlKind::Tab) return declared(w, b) < declared(w, a);
  const ui::Rect& rb = cb->at();
  const ui::Rect& ra = ca->at();
  const int half = std::max(1, std::min(ra.height, rb.height) / 2);
  if (rb.y + half <= ra.y) return true;                // a line above
  return std::abs(rb.y - ra.y) < half && rb.x < ra.x;  // left on the same line
}

}  // namespace

std::vector<std::string> tabOrderFaults(const ui::Window& w) {
  std::vector<std::string> faults;
  // What Tab must reach: each control that takes the focus, an option group once.
  std::set<std::string> expected;
  for (auto& c : w.controls())
    if (c->takesFocus() && !ui::isMenuPart(*c))
      expected.insert(c->kind() == ControlKind::Radio ? c->parent() : c->id());
  const std::vector<std::string> walk = walkTabs(w);
  std::set<std::string> reached;
  for (const std::string& s : walk) {
    const Control* c = w.find(s);
    const std::string stop = c && c->kind() == ControlKind::Radio ? c->parent() : s;
    if (!reached.insert(stop).second) faults.push_back(stop + " is reached twice");
  }
  for (const std::string& e : expected)
    if (!reached.count(e)) faults.push_back(e + " is never reached");
  for (std::size_t i = 0; i + 1 < walk.size(); ++i) {
    const auto ca = chain(w, *w.find(walk[i]));
    const auto cb = chain(w, *w.find(walk[i + 1]));
    // The innermost container both lie in, and what of each lies directly in it.
    for (std::size_t j = 1; j < cb.size(); ++j) {
      auto at = std::find(ca.begin() + 1, ca.end(), cb[j]);
      if (at == ca.end()) continue;
      const std::string& itemA = *(at - 1);
      const std::string& itemB = cb[j - 1];
      if (itemA != itemB && readBefore(w, cb[j], itemB, itemA))
        faults.push_back(walk[i + 1] + " comes after " + walk[i] + " but is read before it");
      break;
    }
  }
  return faults;
}

int runCheckingTabOrder(std::istream& script, std::ostream& transcript) {
  ui::ScriptRun run(script, transcript);
  int faults = 0;
  run.onShot([&](const std::string& name) {
    for (ui::Window* w : run.driver().windows()) {
      for (const std::string& f : tabOrderFaults(*w)) {
        transcript << "FAIL tab order at " << name << ", " << w->procedure() << ": " << f << '\n';
        ++faults;
      }
      transcript << "tab order " << w->procedure() << ":";
      for (const std::string& s : walkTabs(*w)) transcript << ' ' << s;
      transcript << '\n';
    }
  });
  while (run.step()) {
  }
  return run.finish() + faults;
}

}  // namespace qv::demo
