#include "taborder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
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

// A stop as the chain names it: an option group for its radios.
std::string stopName(const ui::Window& w, const std::string& id) {
  const Control* c = w.find(id);
  return c && c->kind() == ControlKind::Radio ? c->parent() : id;
}

// The stops as Tab goes round from the first.
std::vector<std::string> walkTabs(const ui::Window& w) {
  std::vector<std::string> walk;
  const std::string first = ui::nextTabStop(w, {});  // the chain's own first stop
  for (std::string s = first; !s.empty() && walk.size() <= w.controls().size();) {
    walk.push_back(s);
    s = ui::nextTabStop(w, s);
    if (s == first) break;
  }
  return walk;
}

}  // namespace

std::vector<std::string> tabOrderFaults(const ui::Window& w) {
  std::vector<std::string> faults;
  // What Tab must reach: each control that takes the focus, an option group
  // once; not one that is clicked, never tabbed to.
  std::set<std::string> expected;
  for (auto& c : w.controls())
    if (c->takesFocus() && c->tabStop() && !ui::isMenuPart(*c))
      expected.insert(c->kind() == ControlKind::Radio ? c->parent() : c->id());
  std::set<std::string> reached;
  for (const std::string& s : walkTabs(w))
    if (!reached.insert(stopName(w, s)).second) faults.push_back(stopName(w, s) + " is reached twice");
  for (const std::string& e : expected)
    if (!reached.count(e)) faults.push_back(e + " is never reached");
  return faults;
}

std::string tabChain(const ui::Window& w) {
  std::string out = w.procedure() + " (first " + stopName(w, ui::firstFocus(w)) + "):";
  for (const std::string& s : walkTabs(w)) out += ' ' + stopName(w, s);
  return out;
}

int runCheckingTabOrder(std::istream& script, std::ostream& transcript, const std::string& expectedFile) {
  // The chains as the window's description orders them, one line each:
  // "SHOT PROCEDURE (first ?FOCUS): ?STOP ?STOP ...".
  std::vector<std::string> expected;
  {
    std::ifstream in(expectedFile);
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') expected.push_back(line);
  }
  const bool update = std::getenv("QV_UPDATE_GOLDENS") != nullptr;
  std::vector<std::string> seen;
  ui::ScriptRun run(script, transcript);
  int faults = 0;
  run.onShot([&](const std::string& name) {
    for (ui::Window* w : run.driver().windows()) {
      for (const std::string& f : tabOrderFaults(*w)) {
        transcript << "FAIL tab order at " << name << ", " << w->procedure() << ": " << f << '\n';
        ++faults;
      }
      const std::string line = name + ' ' + tabChain(*w);
      transcript << "tab order " << line << '\n';
      if (std::find(seen.begin(), seen.end(), line) == seen.end()) seen.push_back(line);
    }
  });
  while (run.step()) {
  }
  if (update) {
    std::ofstream out(expectedFile);
    out << "# The Tab chain of each window open at each picture of the script, in the order\n"
           "# the window's description lists its controls (an option group is one stop).\n";
    for (const std::string& l : seen) out << l << '\n';
  } else {
    for (const std::string& l : seen)
      if (std::find(expected.begin(), expected.end(), l) == expected.end()) {
        transcript << "FAIL tab order differs from " << expectedFile << ": " << l << '\n';
        ++faults;
      }
    for (const std::string& l : expected)
      if (std::find(seen.begin(), seen.end(), l) == seen.end()) {
        transcript << "FAIL tab order expected but not seen: " << l << '\n';
        ++faults;
      }
  }
  return run.finish() + faults;
}

}  // namespace qv::demo
