/*
 * Runs a text script against the window model and writes a transcript: a line is a step, which
 * acts through a Driver as the user would or checks what the windows show. The script is read
 * whole, then taken one step a call, so a main loop can turn in between. A step fails by throwing;
 * the runner counts the failure, writes it with its line number and goes on with the next line.
 * Registered programs and the page reader are process-wide and must be in place before a step
 * needs them. On real widgets, callbacks take over typed keys and pastes.
 */
#include "runtime/ui/script.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "runtime/base/date.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"
#include "runtime/ui/list.h"

namespace qv::ui {

namespace {

// Built on first use, so a registration made during static initialization finds the map ready.
std::map<std::string, Program, std::less<>>& programs() {
  static std::map<std::string, Program, std::less<>> p;
  return p;
}

// Empty until registerPageReader is called; `expect page` tests for that before it reads.
PageReader& pageReader() {
  static PageReader r;
  return r;
}

// The carriage return goes too, so a script with CRLF line ends reads like any other.
std::string trim(std::string s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The first word and the rest of the line.
std::string word(std::string& rest) {
  // "row ?LIST 3" gives "row" and leaves "?LIST 3"; a last word leaves rest empty. Quotes mean
  // nothing here, so a value holding blanks has to come last in its step and be read with unquote.
  rest = trim(rest);
  auto sp = rest.find_first_of(" \t");
  std::string w = rest.substr(0, sp);
  rest = sp == std::string::npos ? std::string() : trim(rest.substr(sp));
  return w;
}

// Takes off one outer pair of quotes, which is how a value keeps blanks at its ends: the trim
// comes before the quotes go, not after. Quotes inside the value stay, and there is no escape
// character.
std::string unquote(std::string s) {
  s = trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

int number(const std::string& s) {
  std::size_t used = 0;
  int n = 0;
  try {
    n = std::stoi(s, &used);
  } catch (const std::exception&) {
  }
  // The whole text must be the number: for "12x" stoi stops after 2 of 3 characters. An overflow
  // leaves used at 0 and ends here too, and the empty text needs its own test because 0 equals its
  // size. This is no Failure, so it is written as ERROR and `expect refused` does not accept it.
  if (s.empty() || used != s.size()) throw std::invalid_argument("not a number: \"" + s + "\"");
  return n;
}

// Keys the window model acts on whether or not the window alerted them;
// any other key does something only where alerted.
bool modelKey(Key k) {
  switch (k) {
    case Key::Enter:
    case Key::Tab:
    case Key::Escape:
    case Key::F1:
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown:
    case Key::Home:
    case Key::End:
      return true;
    default:
      return false;
  }
}

// Thrown by a step that did not do, or did not find, what the script asked. It is no
// std::exception, which lets next() tell it (FAIL) from a fault such as a bad number (ERROR). A
// text that begins with "refused" has a meaning of its own: `expect refused` accepts only those,
// so keep the word for input that was turned away.
struct Failure {
  std::string what;
};

// One run of one script. The order is load(), then next() until it returns false, then finish(),
// which settles what is still open and gives the count of failures.
class Runner {
 public:
  explicit Runner(std::ostream& out) : out_(out) {}

  // Reads the whole script first: a run on screen takes its steps one at a
  // time between turns of the main loop.
  void load(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) lines_.push_back(line);
  }

  // Takes the next line that holds a step, passing over blank lines and comments. True means that
  // a step was taken, not that it passed; false means that the lines are used up.
  bool next() {
    while (at_ < lines_.size()) {
      // at_ moves on before the step runs, so it is both this line's number counted from 1 and the
      // index of the line after it. A step that throws is therefore not taken again. The local
      // name hides the function number() in this scope.
      int number = static_cast<int>(++at_);
      std::string line = trim(lines_[at_ - 1]);
      if (line.empty() || line[0] == '#') continue;
      out_ << "> " << line << '\n';
      try {
        step(line);
      } catch (const Failure& f) {
        fail(number, f.what);
      } catch (const std::exception& e) {
        ++failures_;
        out_ << "ERROR (line " << number << "): " << e.what() << '\n';
      }
      // Asked after a failed step as well. endedStatus_ holds one end only, so an earlier end that
      // nobody named is made a failure before the new one takes its place. The new one then waits
      // for its `expect ended`.
      if (auto end = d_.takeExit()) {
        uncheckedEnd();
        endedStatus_ = *end;
        endedAt_ = number;
        endChecked_ = false;
        out_ << "  " << end->program << " ended its process with status " << end->status << '\n';
      }
      return true;
    }
    return false;
  }

  // An end that the last steps brought and nobody named still counts, so it is settled before the
  // total is written. The clock is reset because base::Clock is shared by the process, and a
  // `clock` step would otherwise reach into whatever runs next.
  int finish() {
    uncheckedEnd();
    out_ << (failures_ ? std::to_string(failures_) + " failed\n" : std::string("all steps passed\n"));
    base::Clock::reset();
    return failures_;
  }

  Driver& driver() { return d_; }
  // Handed the plain name by `shot`; while it is not set, the step passes and does nothing.
  std::function<void(const std::string&)> onShot;
  // Callbacks of a run on the real widgets. Each is tested before use, and the model alone serves
  // where one is not set. They return an empty text when all is well, else what went wrong.
  ScreenKeys screen_;

 private:
  // An end of the process that no `expect ended` named is a failure.
  void uncheckedEnd() {
    if (endedStatus_ && !endChecked_)
      fail(endedAt_, endedStatus_->program + " ended its process with status " + std::to_string(endedStatus_->status) +
                         " and no `expect ended` followed");
    // Marks the end as dealt with, so that it is reported once although both a later end and
    // finish() come through here.
    endChecked_ = true;
  }

  // The line can lie before the step now running: an end that nobody named is charged to the step
  // that brought it.
  void fail(int line, const std::string& what) {
    ++failures_;
    out_ << "FAIL (line " << line << "): " << what << '\n';
    // What the box in the way says, so that a run stopped by a box nobody
    // expected shows why.
    if (Question* q = d_.question(); q && !q->text.empty()) out_ << "  the box says: " << q->text << '\n';
  }

  // The window a step acts on or looks at: the one `window` chose, which
  // must still be open, else the newest.
  Window& target() {
    // Tested ahead of the list of windows: a step meant for a window that has closed must fail by
    // that window's name, not land on another one that happens to be open.
    if (!d_.closedCurrent().empty()) throw Failure{"the window of " + d_.closedCurrent() + " is not open (it closed)"};
    if (d_.windows().empty()) throw Failure{"no window is open"};
    return d_.current();
  }

  // Why the window would refuse input to control id, in words; blank when
  // nothing in sight refuses it. Taken before the step acts.
  std::string whyRefused(Window& w, std::string_view id) const {
    // Looks from the outside in, at the window's thread, the control, its menus and last
    // read-only, and gives the first obstacle met. This is only the wording: a step normally fails
    // on what the driver returns, and the text is dropped when the step goes through.
    std::string win = "the window of " + w.procedure();
    if (!w.takesInput()) {
      // A question of another thread is not what holds this window, so only one of the window's
      // own thread is named.
      if (Question* q = d_.question(); q && q->thread == w.thread())
        return win + " waits for an answer to \"" + q->caption + "\"";
      return win + " takes no input now (its thread is busy or waits in another window)";
    }
    // A blank id stands for the window itself, which has nothing more to test.
    if (id.empty()) return {};
    Control* c = w.find(id);
    if (!c) return win + " has no control " + std::string(id);
    std::string what = (c->kind() == ControlKind::Item ? "the menu item " : "") + std::string(id);
    if (!c->visible()) return what + " is hidden";
    if (!c->enabled()) return what + " is disabled";
    // Menus nest, so the walk climbs from parent to parent for as long as the parent is a menu. An
    // enabled item inside a hidden menu is reported with the id of that menu.
    if (c->kind() == ControlKind::Item || c->kind() == ControlKind::Menu)
      for (Control* m = w.find(c->parent()); m && m->kind() == ControlKind::Menu; m = w.find(m->parent()))
        if (!m->visible() || !m->enabled())
          return what + " lies in the menu " + m->id() + ", which is " + (m->visible() ? "disabled" : "hidden");
    if (c->readOnly()) return what + " is read-only";
    return {};
  }

  // A step the window refused fails with the reason seen before it acted,
  // else with the step's own.
  static void acted(bool ok, const std::string& before, const std::string& otherwise) {
    // The prefix is what `expect refused` looks for.
    if (!ok) throw Failure{"refused: " + (before.empty() ? otherwise : before)};
  }

  // rest is a copy that is used up word by word. `expect refused` calls back in here with the
  // remainder of its line, so the verbs below work behind it unchanged.
  void step(std::string rest) {
    std::string verb = word(rest);
    if (verb == "folder") {
      std::filesystem::path p = unquote(rest);
      // The folder is made first because current_path fails on one that does not exist. The change
      // holds for the whole process, so a relative PATH in a later `folder` step counts from here.
      std::filesystem::create_directories(p);
      std::filesystem::current_path(p);
    } else if (verb == "clock") {
      int y, mo, d, h = 0, mi = 0;
      // sscanf returns how many numbers it read, and the date's three are required. The time may
      // be left out: "2024-03-01" reads 3 and means midnight, "2024-03-01 09" reads 4 and means
      // 09:00. makeDate takes month, day, year, unlike the script.
      if (std::sscanf(rest.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) < 3) throw Failure{"clock YYYY-MM-DD HH:MM"};
      base::Clock::set(base::makeDate(mo, d, y), base::makeTime(h, mi));
    } else if (verb == "start") {
      start(rest);
    } else if (verb == "window") {
      std::string proc = word(rest);
      if (rest.empty()) d_.window(proc);
      else
        d_.window(proc, number(rest));
    } else if (verb == "answer") {
      // The two faults are told apart by asking for the question first. Neither text begins with
      // "refused", so `expect refused answer ...` does not accept them.
      if (!d_.question()) throw Failure{"no question waits"};
      if (!d_.answer(unquote(rest))) throw Failure{"no button " + rest};
    } else if (verb == "dialog") {
      if (!d_.question()) throw Failure{"no dialog waits"};
      // The flag says whether a value was given at all, and is taken from rest before the quotes
      // go: `dialog` alone passes false, which cancels, while a quoted blank value passes true.
      d_.dialog(unquote(rest), !rest.empty());
    } else if (verb == "hold" || verb == "release") {
      d_.holdTimers(unquote(rest), verb == "hold");
    } else if (verb == "shot") {
      std::string name = unquote(rest);
      // onShot is promised a bare file name. The test is made whether or not onShot is set, so a
      // bad name fails the same way on and off the screen.
      if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.front() == '.')
        throw Failure{"shot NAME (a plain file name)"};
      if (onShot) onShot(name);
    } else if (verb == "dump") {
      // When the chosen window has closed, only a waiting question is written. With no window and
      // no question the step writes nothing and still passes.
      if (!d_.windows().empty() && d_.closedCurrent().empty()) out_ << d_.dump(d_.current());
      if (Question* q = d_.question()) out_ << d_.dump(*q);
    } else if (verb == "expect") {
      expect(rest);
    } else {
      act(verb, rest);
    }
  }

  void start(std::string rest) {
    std::string name = word(rest);
    std::vector<std::string> args;
    while (!rest.empty()) args.push_back(word(rest));
    // A registered program wins over a procedure of the same name. It is also not held to the test
    // further down: it may run without opening or asking anything.
    auto it = programs().find(name);
    if (it != programs().end()) {
      Program p = it->second;
      // Program and arguments are captured by copy, since the thread may still use them after this
      // function has returned.
      d_.start([p, args](fiber::Thread& t) { p(t, args); }, name);
      return;
    }
    // A procedure that opens nothing and asks nothing did nothing a script
    // could go on with (a program that cannot start again, say).
    int before = d_.opened() + static_cast<int>(d_.asked().size());
    if (!d_.start(name)) throw Failure{"no program or procedure " + name};
    if (d_.opened() + static_cast<int>(d_.asked().size()) == before)
      throw Failure{name + " opened no window and asked nothing"};
  }

  // The steps that act on the current window as the user would.
  void act(const std::string& verb, std::string rest) {
    // Checked before target(), so that a misspelt verb is called unknown even while no window is
    // open. A new verb has to go into this list and into the chain below, whose last branch takes
    // whatever is left, which is `close`.
    if (verb != "set" && verb != "press" && verb != "key" && verb != "tab" && verb != "row" && verb != "mark" &&
        verb != "type" && verb != "timer" && verb != "close" && verb != "resize" && verb != "thumb" && verb != "keys" &&
        verb != "paste")
      throw Failure{"unknown step " + verb};
    Window& w = target();
    if (verb == "set") {
      std::string id = word(rest);
      // The reason and the shown text are taken before the driver acts, because the step itself
      // may disable, hide or change the control.
      std::string why = whyRefused(w, id);
      std::string was = shown(w, id);
      // A question that stood already proves nothing about this step. Only one that comes up
      // during it can turn a refusal into a success below.
      bool asking = d_.question() != nullptr;
      // The new value may close the window, so w is not to be read after this call until stillOpen
      // has found it.
      bool ok = d_.set(id, unquote(rest));
      // Only a step that did nothing is refused: a change made that then
      // brought up a question (a check of the value) went through.
      if (!ok && stillOpen(w) && shown(w, id) != was && !asking && d_.question()) ok = true;
      acted(ok, why, id + " did not take \"" + unquote(rest) + "\"");
    } else if (verb == "press") {
      std::string id = unquote(rest);
      std::string why = whyRefused(w, id);
      acted(d_.press(id), why, id + " cannot be pressed");
    } else if (verb == "key") {
      std::string id = word(rest);
      if (id == "-") id.clear();
      Key k = keyFromName(unquote(rest));
      if (k == Key::None) throw Failure{"unknown key " + rest};
      std::string why = whyRefused(w, id);
      // Without this test a key that nobody takes would look like a step that worked. It is
      // skipped when an obstacle was already seen, so that acted() can name that obstacle instead.
      if (why.empty() && !modelKey(k) && !w.alerted(id, k))
        throw Failure{"refused: " + std::string(keyName(k)) + " does nothing on " + (id.empty() ? "the window" : id)};
      acted(d_.key(id, k), why, std::string(keyName(k)) + " was refused");
    } else if (verb == "tab") {
      std::string id = word(rest);
      std::string why = whyRefused(w, id);
      acted(d_.tab(id, number(rest)), why, "tab " + rest + " of " + id + " cannot be chosen");
    } else if (verb == "row") {
      std::string id = word(rest);
      std::string why = whyRefused(w, id);
      acted(d_.row(id, number(rest)), why, rowRefused(w, id, number(rest)));
    } else if (verb == "mark") {
      mark(w, rest);
    } else if (verb == "keys") {
      keys(unquote(rest));
    } else if (verb == "paste") {
      paste(w, unquote(rest));
    } else if (verb == "thumb") {
      std::string id = word(rest);
      std::string why = whyRefused(w, id);
      // This goes to the window model directly, not through a Driver step, so run() must follow to
      // let the threads deal with it before the next step looks at the windows. The result is
      // judged only after that.
      bool ok = input::scroll(w, id, Scroll::Drag, number(rest));
      d_.run();
      acted(ok, why, "the thumb of " + id + " cannot be dragged");
    } else if (verb == "type") {
      std::string id = word(rest);
      std::string c = unquote(rest);
      // Counts bytes after the quotes are gone: a quoted blank is one character and passes, while
      // an accented letter in UTF-8 is two bytes and does not.
      if (c.size() != 1) throw Failure{"type ?LIST C (one character)"};
      std::string why = whyRefused(w, id);
      bool ok = input::locate(w, id, c[0]);
      d_.run();
      acted(ok, why, "typing " + c + " in " + id + " was refused");
    } else if (verb == "timer") {
      int n = rest.empty() ? 1 : number(rest);
      // A missing timer is named ahead of other obstacles, as no change to the window's state
      // would make it tick.
      std::string why = w.timer() <= 0 ? "the window of " + w.procedure() + " has no timer" : whyRefused(w, "");
      acted(d_.timer(n) > 0, why, "the timer did not tick");
    } else if (verb == "resize") {
      int width = number(word(rest));
      int height = number(rest);
      // Nothing is read back from input::resize, so a window of fixed size has to be caught before
      // the call.
      if (!w.resizable()) throw Failure{"refused: the window of " + w.procedure() + " has a fixed size"};
      input::resize(w, width, height);
      d_.run();
    } else {
      d_.close();  // never refused: it waits until the window's thread waits there again
    }
  }

  // `keys TEXT`: typed into whatever control has the focus, with named
  // keys in braces ({Tab}, {Shift+Tab}, {Enter}, {Escape}, {Down}, {Space},
  // any key the `key` step knows). The focus moves as the window model
  // moves it for the keys the Qt backend hands on. A key that meets a
  // question, a closed window or a control that takes no text is refused.
  // In a run on the real widgets (screen_) each key goes to the widget that
  // holds the keyboard instead, as a key event.
  void keys(const std::string& text) {
    if (text.empty()) throw Failure{"keys TEXT (with {Tab}, {Enter} ... between)"};
    for (std::size_t i = 0; i < text.size();) {
      // Window, obstacle and focus are looked up afresh for each piece, since the piece before may
      // have closed the window or moved the focus. "ab{Tab}c" makes three pieces: "ab", the Tab
      // key and "c". When one is refused, those before it stay done.
      Window& w = target();
      if (Question* q = d_.question(); q && q->thread == w.thread())
        throw Failure{"refused: \"" + q->caption + "\" waits for an answer before " + text.substr(i)};
      std::string why = whyRefused(w, w.focus());
      const std::string on = w.focus().empty() ? std::string("the window") : w.focus();
      if (text[i] != '{') {
        // Without another brace find returns npos, which min cuts down to the end of the text.
        const std::size_t end = std::min(text.find('{', i), text.size());
        const std::string chunk = text.substr(i, end - i);
        i = end;
        // On the model a refusal is explained by the obstacle seen beforehand, else by the line
        // the window itself shows, else in general words.
        if (screen_.key) onScreen(w, chunk, why);
        else
          acted(d_.typeKeys(chunk), why,
                w.refusedLine().empty() ? on + " takes no typing (\"" + chunk + "\")" : w.refusedLine());
        continue;
      }
      // An opening brace always starts a named key here, so it cannot be typed as itself with this
      // step; a closing brace outside a name is plain text.
      const std::size_t end = text.find('}', i);
      if (end == std::string::npos) throw Failure{"keys: { without }"};
      const std::string name = text.substr(i + 1, end - i - 1);
      i = end + 1;
      if (screen_.key) {
        screenKey(w, name, why, on);
        continue;
      }
      // Space depends on what has the focus: it toggles the mark in a multi-mark list, presses a
      // check box, radio or button, and is typed as a blank anywhere else.
      if (name == "Space") {
        Control* c = w.find(w.focus());
        const bool pressed = c && (c->kind() == ControlKind::Check || c->kind() == ControlKind::Radio ||
                                   c->kind() == ControlKind::Button);
        if (auto* l = dynamic_cast<List*>(c); l && l->multiMark()) {
          const bool ok = input::toggleMark(w, c->id());
          d_.run();
          acted(ok, why, "Space was refused on " + on);
          continue;
        }
        acted(pressed ? d_.press(c->id()) : d_.typeKeys(" "), why, "Space was refused on " + on);
        continue;
      }
      // Five characters are "Alt+" and one more, so name[4] is the letter. A longer name such as
      // "Alt+F4" falls through to the ordinary keys.
      if (name.size() == 5 && name.starts_with("Alt+")) {
        // A letter the window marks on one of its controls ("e&ftpos").
        acted(input::mnemonic(w, name[4]), why, "the window marks no " + name.substr(4) + " on a control");
        d_.run();
        continue;
      }
      const Key k = takenKey(w, name, why, on);
      acted(d_.key(w.focus(), k), why, name + " was refused on " + on);
    }
  }

  // `paste TEXT`: the whole text at once where the focus is, as a paste
  // from the clipboard puts it.
  void paste(Window& w, const std::string& text) {
    if (Question* q = d_.question(); q && q->thread == w.thread())
      throw Failure{"refused: \"" + q->caption + "\" waits for an answer before the paste"};
    const std::string why = whyRefused(w, w.focus());
    if (screen_.paste) {
      const std::string said = screen_.paste(w, text);
      if (said.empty()) return;
      // The screen's bare refusal gives way to the model's reason when there is one. A text that
      // does not begin with "refused" is passed on as it is.
      if (said.rfind("refused", 0) == 0 && !why.empty()) throw Failure{"refused: " + why};
      throw Failure{said};
    }
    // Braces mean nothing in a paste: "{Tab}" goes in as five characters.
    const bool ok = d_.typeKeys(text);
    acted(ok, why,
          w.refusedLine().empty() ? (w.focus().empty() ? std::string("the window") : w.focus()) + " takes no paste"
                                  : w.refusedLine());
  }

  // A named key for the screen: refused as the model refuses a key nobody
  // takes, else handed to the widget that holds the keyboard.
  void screenKey(Window& w, const std::string& name, const std::string& why, const std::string& on) {
    // The letter is only asked about here, as onScreen sends the key itself. Space skips takenKey
    // because the widget with the keyboard decides what it does.
    if (name.size() == 5 && name.starts_with("Alt+")) {
      if (why.empty() && !input::usesMnemonic(w, name[4]))
        throw Failure{"refused: the window marks no " + name.substr(4) + " on a control"};
    } else if (name != "Space") {
      takenKey(w, name, why, on);
    }
    // The braces are put back so that the callback can tell a named key from typed text.
    onScreen(w, "{" + name + "}", why);
  }

  // The key a brace names; refused when nothing in sight would take it.
  static Key takenKey(Window& w, const std::string& name, const std::string& why, const std::string& on) {
    // Back-tab, Left and Right pass here without an alert, though modelKey does not list them, so
    // `keys` takes them where the `key` step would refuse them. An alert counts whether it was set
    // on the focused control or on the window.
    const Key k = name == "Shift+Tab" ? Key::BackTab : keyFromName(name);
    if (k == Key::None) throw Failure{"unknown key {" + name + "}"};
    if (why.empty() && !modelKey(k) && k != Key::BackTab && k != Key::Left && k != Key::Right &&
        !w.alerted(w.focus(), k) && !w.alerted("", k))
      throw Failure{"refused: " + name + " does nothing on " + on};
    return k;
  }

  // What the screen made of a key: a refusal names what stood in its way
  // when the model saw it before the key, the screen's reason otherwise.
  void onScreen(Window& w, const std::string& key, const std::string& why) {
    const std::string said = screen_.key(w, key);
    if (said.empty()) return;
    if (said.rfind("refused", 0) == 0 && !why.empty()) throw Failure{"refused: " + why};
    throw Failure{said};
  }

  // Compares addresses and reads nothing of w, which may be gone by now.
  bool stillOpen(const Window& w) const {
    auto ws = d_.windows();
    return std::find(ws.begin(), ws.end(), &w) != ws.end();
  }

  // What a control shows, for telling whether a step changed it.
  static std::string shown(Window& w, const std::string& id) {
    Control* c = w.find(id);
    // The mark is part of the text so that ticking a box counts as a change although its words
    // stay the same.
    return c ? c->screen() + (c->checked() ? "[x]" : "[ ]") : std::string();
  }

  static std::string rowRefused(Window& w, const std::string& id, int n) {
    auto* l = dynamic_cast<List*>(w.find(id));
    if (!l) return id + " is not a list";
    return id + " has " + std::to_string(l->count()) + " rows, not a row " + std::to_string(n);
  }

  void mark(Window& w, std::string rest) {
    std::string id = word(rest);
    int n = number(word(rest));
    // Without a third word the row is to be marked. Any word but `off` is a fault in the script,
    // not a refusal.
    bool on = rest.empty();
    if (!on && rest != "off") throw Failure{"mark ?LIST N [off]"};
    std::string why = whyRefused(w, id);
    if (why.empty()) {
      // Looked into only when nothing else stands in the way. The list and range tests come before
      // rows()[n - 1], which does no checking of its own; rows count from 1 in the script.
      auto* l = dynamic_cast<List*>(w.find(id));
      if (!l || !l->multiMark())
        why = id + " is not a multi-mark list";
      else if (n < 1 || n > l->count())
        why = rowRefused(w, id, n);
      else if (l->rows()[n - 1].marked == on)
        why = "row " + std::to_string(n) + " of " + id + " is " + (on ? "already marked" : "not marked");
      if (!why.empty()) throw Failure{"refused: " + why};
    }
    acted(d_.mark(id, n, on), why, "the click was refused");
  }

  void expect(std::string rest) {
    std::string what = word(rest);
    if (what == "window") {
      std::string proc = word(rest);
      bool wantClosed = rest == "closed";
      bool open = d_.find(proc) != nullptr;
      // Equal means wrong in both directions: open when it should be closed, or not open when it
      // should be.
      if (open == wantClosed) throw Failure{"window " + proc + (wantClosed ? " is open" : " is not open")};
    } else if (what == "message") {
      Question* q = d_.question();
      std::string text = unquote(rest);
      if (!q) throw Failure{"no message waits"};
      if (q->text.find(text) == std::string::npos && q->caption.find(text) == std::string::npos)
        throw Failure{"the message is \"" + q->caption + "\" / \"" + q->text + "\""};
    } else if (what == "ended") {
      expectEnded(rest);
    } else if (what == "refused") {
      // The step must be refused (input the window does not take); a step
      // that goes through, or a script fault, fails.
      try {
        // The step really runs. If it goes through, its effects stay and this line fails.
        step(rest);
      } catch (const Failure& f) {
        // Other failures, such as an unknown verb, pass on to next(); a refusal has to be the
        // input's fault, not the script's.
        if (f.what.rfind("refused", 0) != 0) throw;
        out_ << "  " << f.what << '\n';
        // A throw can leave a step before its own run(), as a refused {Alt+X} does, so the threads
        // get their turn here.
        d_.run();
        out_ << "  ok\n";
        return;
      }
      throw Failure{"the step went through: " + rest};
    } else {
      expectOnWindow(what, rest);
    }
    out_ << "  ok\n";
  }

  // Program and status are compared as one text, so 02 does not match a status of 2. The end is
  // kept after a match, and a second `expect ended` can name it again.
  void expectEnded(std::string rest) {
    std::string program = word(rest);
    if (!endedStatus_) throw Failure{"no program has ended its process"};
    std::string got = endedStatus_->program + " " + std::to_string(endedStatus_->status);
    if (got != program + " " + trim(rest)) throw Failure{"the process ended as " + got};
    endChecked_ = true;
  }

  void expectOnWindow(const std::string& what, std::string rest) {
    Window& w = target();
    if (what == "field") {
      std::string id = word(rest);
      std::string want = unquote(rest);
      std::string got = w[id].screen();
      // The callback gets the model's text to hold against the widget's, and a difference between
      // the two is reported before the script's own value is looked at.
      if (screen_.field)
        if (std::string wrong = screen_.field(w, id, got); !wrong.empty()) throw Failure{wrong};
      if (trim(got) != trim(want)) throw Failure{id + " shows \"" + got + "\""};
    } else if (what == "row") {
      std::string id = word(rest);
      int n = number(word(rest));
      std::string want = unquote(rest);
      List& l = w.list(id);
      if (n < 1 || n > l.count()) throw Failure{id + " has " + std::to_string(l.count()) + " rows"};
      std::string got;
      // Cells are joined by " | " before the search, so the wanted text may be part of one cell or
      // span several, as in "Smith | 25.00".
      for (int c = 1; c <= static_cast<int>(l.rows()[n - 1].cells.size()); ++c)
        got += (c > 1 ? " | " : "") + trim(l.shown(n, c));
      if (got.find(want) == std::string::npos) throw Failure{id + " row " + std::to_string(n) + " is \"" + got + "\""};
    } else if (what == "thumb") {
      std::string id = word(rest);
      int got = w.list(id).thumb();
      if (got != number(rest)) throw Failure{id + "'s thumb is at " + std::to_string(got)};
    } else if (what == "colour") {
      // expect colour ?LIST ROW COLUMN TEXTCOLOUR (the cell's own text colour, -1 the list's)
      std::string id = word(rest);
      // The declarators are evaluated from left to right, so the row is read before the column and
      // the colour is what stays in rest.
      int n = number(word(rest)), column = number(word(rest));
      List& l = w.list(id);
      if (n < 1 || n > l.count()) throw Failure{id + " has " + std::to_string(l.count()) + " rows"};
      const auto& cells = l.rows()[n - 1].cells;
      if (column < 1 || column > static_cast<int>(cells.size())) throw Failure{id + " has no column " + rest};
      int got = cells[std::size_t(column - 1)].colours.text;
      if (got != number(rest)) throw Failure{id + " row " + std::to_string(n) + " is coloured " + std::to_string(got)};
    } else if (what == "marked") {
      std::string id = word(rest);
      int n = number(word(rest));
      // Only the word `no` turns the check round.
      bool want = rest != "no";
      List& l = w.list(id);
      if (n < 1 || n > l.count()) throw Failure{id + " has " + std::to_string(l.count()) + " rows"};
      if (l.rows()[n - 1].marked != want)
        throw Failure{id + " row " + std::to_string(n) + (want ? " is not" : " is") + " marked"};
    } else if (what == "hidden" || what == "enabled") {
      std::string id = word(rest);
      bool want = rest != "no";
      Control& c = w[id];
      bool got = what == "hidden" ? !c.visible() : c.enabled();
      if (got != want) throw Failure{id + (got ? " is " : " is not ") + what};
    } else if (what == "focus") {
      // An option group has the focus when one of its radios has.
      std::string id = unquote(rest);
      std::string at = w.focus();
      if (screen_.focus)
        if (std::string wrong = screen_.focus(w, at); !wrong.empty()) throw Failure{wrong};
      Control* c = w.find(at);
      if (at != id && !(c && c->kind() == ControlKind::Radio && c->parent() == id))
        throw Failure{"the focus is on " + (at.empty() ? std::string("nothing") : at)};
    } else if (what == "said") {
      // The line the window shows for the last key it refused.
      const std::string want = unquote(rest);
      if (w.refusedLine().find(want) == std::string::npos)
        throw Failure{w.refusedLine().empty() ? "the window says nothing of a refused key"
                                              : "the window says \"" + w.refusedLine() + "\""};
    } else if (what == "placement") {
      // Compared as text with single blanks between the four numbers, so the step has to be
      // written that way.
      const Placement& p = w.placement();
      std::string got = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.width) + " " +
                        std::to_string(p.height);
      if (got != trim(rest)) throw Failure{"the window is placed at " + got};
    } else if (what == "page") {
      expectPage(w, rest);
    } else {
      throw Failure{"unknown expect " + what};
    }
  }

  void expectPage(Window& w, std::string rest) {
    int page = number(word(rest));
    std::string want = unquote(rest);
    if (!pageReader()) throw Failure{"this driver cannot read report pages"};
    std::vector<std::string> lines;
    int pages = 0;
    for (auto& c : w.controls())
      if (c->kind() == ControlKind::Image && (pages = pageReader()(c->icon(), page, lines)) > 0) break;
    if (pages == 0) throw Failure{"the window of " + w.procedure() + " shows no report pages"};
    // The number of pages is known only from the reader, so the reader is called before the range
    // is tested and must cope with a page that does not exist.
    if (page < 1 || page > pages) throw Failure{"the report has " + std::to_string(pages) + " pages"};
    for (auto& l : lines)
      if (l.find(want) != std::string::npos) return;
    std::string shown;
    for (auto& l : lines) shown += "\n    " + l;
    throw Failure{"no line of page " + std::to_string(page) + " holds \"" + want + "\"; the page reads:" + shown};
  }

  // Held by reference: the stream has to outlive the run.
  std::ostream& out_;
  Driver d_;
  std::vector<std::string> lines_;
  // Lines taken so far.
  std::size_t at_ = 0;
  int failures_ = 0;
  // The latest end of a process; it stays set after it has been checked.
  std::optional<fiber::Scheduler::Exit> endedStatus_;
  int endedAt_ = 0;
  bool endChecked_ = false;
};

}  // namespace

// Gives ScriptRun's nested type a body while Runner itself stays local to this namespace.
struct ScriptRun::Impl : Runner {
  using Runner::Runner;
};

// The script is read to its end here and not needed afterwards, unlike the transcript.
ScriptRun::ScriptRun(std::istream& script, std::ostream& transcript) : d_(std::make_unique<Impl>(transcript)) {
  d_->load(script);
}
// Defaulted here, where Impl is complete, because unique_ptr needs that to delete it.
ScriptRun::~ScriptRun() = default;
Driver& ScriptRun::driver() { return d_->driver(); }
bool ScriptRun::step() { return d_->next(); }
int ScriptRun::finish() { return d_->finish(); }
void ScriptRun::onShot(std::function<void(const std::string&)> take) { d_->onShot = std::move(take); }
void ScriptRun::onScreenKeys(ScreenKeys screen) { d_->screen_ = std::move(screen); }

// The view is of a string literal and stays valid throughout. Nothing ties the text to the code,
// so a change in step(), act() or the expect methods has to be carried over by hand.
std::string_view scriptSteps() {
  return R"(  folder PATH            work in PATH (made when missing)
  clock 2024-03-01 09:30 fix today and now
  start PROGRAM [ARGS]   a registered program (or procedure) on a new thread;
                         a procedure must open a window or ask something
  window PROCEDURE [N]   make its window (the N-th open one) the current one
  set ?CONTROL VALUE     type, then leave the field (when the field asks a
                         question as it takes the focus, the step holds and
                         the question waits for its answer)
  keys TEXT              typed into the control with the focus, named keys in
                         braces moving the focus as the window does: {Tab},
                         {Shift+Tab}, {Enter}, {Escape}, {Down}, {Up}, {Left},
                         {Right}, {Space} (ticks a box, presses a button),
                         {Alt+X} (the control the window marks with &X) ...;
                         with uiscript --qt-keys each is a key event of the
                         Qt widget with the focus, and `expect field` and
                         `expect focus` read the widgets
  paste TEXT             TEXT pasted at once into the control with the focus
                         (with --qt-keys: from the clipboard, by Ctrl+V)
  press ?CONTROL         key ?CONTROL KEY   tab ?SHEET N   row ?LIST N
                         (KEY: Insert, Delete, CtrlEnter, MouseLeft, MouseLeft2,
                         CtrlApostrophe, CtrlGrave, F2 ...;
                         ?CONTROL "-" for the window itself)
  type ?LIST C           the character C typed in a list (its locator)
  mark ?LIST N [off]     a click on row N of a multi-mark list: marks it
                         (off: unmarks it)
  thumb ?LIST N          the list's scroll thumb dragged to N (0 to 100)
  answer BUTTON          the waiting message box or pop-up menu
  dialog VALUE           the waiting common dialog ("dialog" alone cancels)
  timer N                N ticks of the current window's timer
  hold [PROCEDURE]       its windows' timers (every window's) tick only
  release [PROCEDURE]    by `timer` steps, until released
  close                  the current window's close box
  resize WIDTH HEIGHT    the current window dragged to that size (dialog units)
  expect window PROC [closed] | message TEXT | field ?C TEXT | row ?L N TEXT
       | hidden ?C [no] | enabled ?C [no] | marked ?L N [no]
       | thumb ?L N | colour ?L ROW COLUMN TEXTCOLOUR (-1: the list's own)
       | page N TEXT (a line of page N of the report the window shows)
       | placement X Y WIDTH HEIGHT (the current window's, in dialog units)
       | ended PROGRAM STATUS (the program ended its process)
       | focus ?C (the control, or a radio of the option group, has it)
       | refused STEP (the window refuses the step's input)
       | said TEXT (the line shown for the last key the window refused)
  dump                   the current window (and a waiting question) as text
  shot NAME              a picture of the screen as NAME.png, when the run
                         is shown on a screen (uiscript --screen); else nothing

Lines starting with # are comments. A value may be written in quotes.

A step that does nothing fails with its line and the reason: input the
window refuses (a disabled, hidden or missing control or menu item, a
window whose thread does not wait in it), a step on a window that has
closed, a key nobody takes, a timer that does not tick. A program that
ends its process (a "Halt") ends every thread; the transcript says which
program ended with what status, and the script fails unless a later
`expect ended` names that end.
)";
}

// A second registration under the same name replaces the first.
void registerProgram(std::string name, Program program) { programs()[std::move(name)] = std::move(program); }
void registerPageReader(PageReader reader) { pageReader() = std::move(reader); }

// Runs without a pause and sets no callbacks, so `shot` leaves no picture and keys go to the
// model. The result is the number of failures, 0 when all steps passed.
int runScript(std::istream& script, std::ostream& transcript) {
  ScriptRun r(script, transcript);
  while (r.step()) {
  }
  return r.finish();
}

}  // namespace qv::ui
