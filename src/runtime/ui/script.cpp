#include "runtime/ui/script.h"

#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>

#include "runtime/base/date.h"
#include "runtime/ui/driver.h"

namespace qv::ui {

namespace {

std::map<std::string, Program, std::less<>>& programs() {
  static std::map<std::string, Program, std::less<>> p;
  return p;
}

std::string trim(std::string s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The first word and the rest of the line.
std::string word(std::string& rest) {
  rest = trim(rest);
  auto sp = rest.find_first_of(" \t");
  std::string w = rest.substr(0, sp);
  rest = sp == std::string::npos ? std::string() : trim(rest.substr(sp));
  return w;
}

std::string unquote(std::string s) {
  s = trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

struct Failure {
  std::string what;
};

class Runner {
 public:
  explicit Runner(std::ostream& out) : out_(out) {}

  // Reads the whole script first: a run on screen takes its steps one at a
  // time between turns of the main loop.
  void load(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) lines_.push_back(line);
  }

  bool next() {
    while (at_ < lines_.size()) {
      int number = static_cast<int>(++at_);
      std::string line = trim(lines_[at_ - 1]);
      if (line.empty() || line[0] == '#') continue;
      out_ << "> " << line << '\n';
      try {
        step(line);
      } catch (const Failure& f) {
        ++failures_;
        out_ << "FAIL (line " << number << "): " << f.what << '\n';
      } catch (const std::exception& e) {
        ++failures_;
        out_ << "ERROR (line " << number << "): " << e.what() << '\n';
      }
      return true;
    }
    return false;
  }

  int finish() {
    out_ << (failures_ ? std::to_string(failures_) + " failed\n" : std::string("all steps passed\n"));
    base::Clock::reset();
    return failures_;
  }

  Driver& driver() { return d_; }
  std::function<void(const std::string&)> onShot;

 private:
  void acted(bool ok) {
    if (!ok) out_ << "  refused\n";
  }

  void step(std::string rest) {
    std::string verb = word(rest);
    if (verb == "folder") {
      std::filesystem::path p = unquote(rest);
      std::filesystem::create_directories(p);
      std::filesystem::current_path(p);
    } else if (verb == "clock") {
      int y, mo, d, h = 0, mi = 0;
      if (std::sscanf(rest.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) < 3) throw Failure{"clock YYYY-MM-DD HH:MM"};
      base::Clock::set(base::makeDate(mo, d, y), base::makeTime(h, mi));
    } else if (verb == "start") {
      std::string name = word(rest);
      std::vector<std::string> args;
      while (!rest.empty()) args.push_back(word(rest));
      auto it = programs().find(name);
      if (it != programs().end()) {
        Program p = it->second;
        d_.start([p, args](fiber::Thread& t) { p(t, args); }, name);
      } else if (!d_.start(name)) {
        throw Failure{"no program or procedure " + name};
      }
    } else if (verb == "window") {
      std::string proc = word(rest);
      if (rest.empty()) d_.window(proc);
      else d_.window(proc, std::stoi(rest));
    } else if (verb == "set") {
      std::string id = word(rest);
      acted(d_.set(id, unquote(rest)));
    } else if (verb == "press") {
      acted(d_.press(unquote(rest)));
    } else if (verb == "key") {
      std::string id = word(rest);
      Key k = keyFromName(unquote(rest));
      if (k == Key::None) throw Failure{"unknown key " + rest};
      acted(d_.key(id == "-" ? "" : id, k));
    } else if (verb == "tab") {
      std::string id = word(rest);
      acted(d_.tab(id, std::stoi(rest)));
    } else if (verb == "row") {
      std::string id = word(rest);
      acted(d_.row(id, std::stoi(rest)));
    } else if (verb == "answer") {
      if (!d_.question()) throw Failure{"no question waits"};
      if (!d_.answer(unquote(rest))) throw Failure{"no button " + rest};
    } else if (verb == "dialog") {
      if (!d_.question()) throw Failure{"no dialog waits"};
      d_.dialog(unquote(rest), !rest.empty());
    } else if (verb == "timer") {
      acted(d_.timer(rest.empty() ? 1 : std::stoi(rest)) > 0);  // no timer, or its thread is away
    } else if (verb == "close") {
      acted(d_.close());
    } else if (verb == "shot") {
      std::string name = unquote(rest);
      if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.front() == '.')
        throw Failure{"shot NAME (a plain file name)"};
      if (onShot) onShot(name);
    } else if (verb == "dump") {
      if (!d_.windows().empty()) out_ << d_.dump(d_.current());
      if (Question* q = d_.question()) out_ << d_.dump(*q);
    } else if (verb == "expect") {
      expect(rest);
    } else {
      throw Failure{"unknown step " + verb};
    }
  }

  void expect(std::string rest) {
    std::string what = word(rest);
    if (what == "window") {
      std::string proc = word(rest);
      bool wantClosed = rest == "closed";
      bool open = d_.find(proc) != nullptr;
      if (open == wantClosed) throw Failure{"window " + proc + (wantClosed ? " is open" : " is not open")};
    } else if (what == "message") {
      Question* q = d_.question();
      std::string text = unquote(rest);
      if (!q) throw Failure{"no message waits"};
      if (q->text.find(text) == std::string::npos && q->caption.find(text) == std::string::npos)
        throw Failure{"the message is \"" + q->caption + "\" / \"" + q->text + "\""};
    } else if (what == "field") {
      std::string id = word(rest);
      std::string want = unquote(rest);
      const std::string& got = d_.current()[id].screen();
      if (trim(got) != trim(want)) throw Failure{id + " shows \"" + got + "\""};
    } else if (what == "row") {
      std::string id = word(rest);
      int n = std::stoi(word(rest));
      std::string want = unquote(rest);
      List& l = d_.current().list(id);
      if (n < 1 || n > l.count()) throw Failure{id + " has " + std::to_string(l.count()) + " rows"};
      std::string got;
      for (int c = 1; c <= static_cast<int>(l.rows()[n - 1].cells.size()); ++c)
        got += (c > 1 ? " | " : "") + trim(l.shown(n, c));
      if (got.find(want) == std::string::npos) throw Failure{id + " row " + std::to_string(n) + " is \"" + got + "\""};
    } else if (what == "hidden" || what == "enabled") {
      std::string id = word(rest);
      bool want = rest != "no";
      Control& c = d_.current()[id];
      bool got = what == "hidden" ? !c.visible() : c.enabled();
      if (got != want) throw Failure{id + (got ? " is " : " is not ") + what};
    } else if (what == "placement") {
      const Placement& p = d_.current().placement();
      std::string got = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.width) + " " +
                        std::to_string(p.height);
      if (got != trim(rest)) throw Failure{"the window is placed at " + got};
    } else {
      throw Failure{"unknown expect " + what};
    }
    out_ << "  ok\n";
  }

  std::ostream& out_;
  Driver d_;
  std::vector<std::string> lines_;
  std::size_t at_ = 0;
  int failures_ = 0;
};

}  // namespace

struct ScriptRun::Impl : Runner {
  using Runner::Runner;
};

ScriptRun::ScriptRun(std::istream& script, std::ostream& transcript) : d_(std::make_unique<Impl>(transcript)) {
  d_->load(script);
}
ScriptRun::~ScriptRun() = default;
Driver& ScriptRun::driver() { return d_->driver(); }
bool ScriptRun::step() { return d_->next(); }
int ScriptRun::finish() { return d_->finish(); }
void ScriptRun::onShot(std::function<void(const std::string&)> take) { d_->onShot = std::move(take); }

void registerProgram(std::string name, Program program) { programs()[std::move(name)] = std::move(program); }

int runScript(std::istream& script, std::ostream& transcript) {
  ScriptRun r(script, transcript);
  while (r.step()) {
  }
  return r.finish();
}

}  // namespace qv::ui
