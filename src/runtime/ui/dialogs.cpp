/*
 * Puts a procedure's questions to the user: a call fills in a Question, hands it to the current
 * Desktop and blocks the calling thread until the answer is in. Fonts, colours, dates and print
 * choices travel as text in the question's value, written before asking and read back after. A
 * dialog writes the caller's variable only when the answer is 1. Message boxes and pop-up menus
 * answer by 1-based position, checked against the buttons before it is used.
 */
#include "runtime/ui/dialogs.h"

#include <algorithm>
#include <filesystem>

#include "runtime/ui/desktop.h"

namespace qv::ui {

namespace {
constexpr std::pair<Button, const char*> kStandard[] = {
    {Ok, "&OK"},       {Yes, "&Yes"},       {No, "&No"},         {Abort, "&Abort"},
    {Retry, "&Retry"}, {Ignore, "&Ignore"}, {Cancel, "&Cancel"}, {Help, "&Help"},
};

// Empty text gives no parts, but an empty stretch between bars counts as one: "a||b" gives three
// parts and "a|" gives two.
std::vector<std::string> split(std::string_view s) {
  std::vector<std::string> v;
  if (s.empty()) return v;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = s.find('|', start);
    v.emplace_back(s.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return v;
}

// The question lives in this call's frame while the desktop lists it by pointer. The desktop's
// ask() blocks until the answer is in, so the frame outlasts the wait.
Question ask(Question q) {
  Desktop::current().ask(q);
  return q;
}

bool valueDialog(Question::Kind kind, std::string_view title, std::string& value) {
  Question q;
  q.kind = kind;
  q.caption = std::string(title);
  q.value = value;
  q = ask(std::move(q));
  if (q.answer != 1) return false;
  value = q.value;
  return true;
}
}  // namespace

// order grows in step with the labels, so the position answered leads back to the flag.
// Yes|No|Cancel (2+4+64 = 70) shows &Yes, &No and &Cancel; answer 2 reads order[1] and returns No.
// An answer outside the buttons returns None.
Button message(std::string_view text, std::string_view caption, Icon icon, int buttons, Button defaultButton) {
  Question q;
  q.text = std::string(text);
  q.caption = std::string(caption);
  q.icon = icon;
  std::vector<Button> order;
  for (auto [b, label] : kStandard)
    if (buttons & b) {
      order.push_back(b);
      q.buttons.emplace_back(label);
      if (b == defaultButton) q.defaultButton = static_cast<int>(order.size());
    }
  if (order.empty()) {
    order.push_back(Ok);
    q.buttons.emplace_back("&OK");
  }
  // Positions count from 1, so 0 means the default named was None or is not shown.
  if (!q.defaultButton) q.defaultButton = 1;
  q = ask(std::move(q));
  return q.answer >= 1 && q.answer <= static_cast<int>(order.size()) ? order[q.answer - 1] : None;
}

int message(std::string_view text, std::string_view caption, Icon icon, std::string_view buttons, int defaultButton) {
  Question q;
  q.text = std::string(text);
  q.caption = std::string(caption);
  q.icon = icon;
  q.buttons = split(buttons);
  q.defaultButton = defaultButton;
  q = ask(std::move(q));
  return q.answer >= 1 && q.answer <= static_cast<int>(q.buttons.size()) ? q.answer : 0;
}

bool fileDialog(std::string_view title, std::string& file, std::string_view filters, FileMode mode) {
  Question q;
  q.kind = Question::Kind::File;
  q.caption = std::string(title);
  q.filters = std::string(filters);
  q.fileMode = mode;
  q.value = file;
  q = ask(std::move(q));
  if (q.answer != 1) return false;
  file = q.value;
  return true;
}

bool folderDialog(std::string_view title, std::string& folder) {
  return valueDialog(Question::Kind::Folder, title, folder);
}

// Borrows the report dialog with a page count of 0, which offers no choice of pages, and keeps
// only the printer from what comes back.
bool printerDialog(std::string_view caption, fiber::Printer& printer) {
  PrintChoice choice;
  choice.printer = printer;
  if (!printerDialog(caption, choice, 0)) return false;
  printer = choice.printer;
  return true;
}

bool printerDialog(std::string_view caption, PrintChoice& choice, int pageCount) {
  Question q;
  q.kind = Question::Kind::Printer;
  q.caption = std::string(caption);
  q.value = printChoiceText(choice);
  q.pageCount = pageCount;
  q = ask(std::move(q));
  if (q.answer != 1) return false;
  readPrintChoice(q.value, choice, pageCount);
  return true;
}

// Two copies on "Laser", pages 2 to 3 and 5, native with no file, give "Laser,2,2-3;5,native,".
std::string printChoiceText(const PrintChoice& c) {
  std::string s = c.printer.name + "," + std::to_string(c.copies) + ",";
  for (std::size_t i = 0; i < c.pages.size(); ++i) {
    if (i > 0) s += ';';
    s += std::to_string(c.pages[i].from);
    if (c.pages[i].to != c.pages[i].from) s += "-" + std::to_string(c.pages[i].to);
  }
  s += c.printer.format == fiber::Printer::Format::Pdf ? ",pdf," : ",native,";
  return s + c.printer.file;
}

void readPrintChoice(std::string_view text, PrintChoice& c, int pageCount) {
  auto part = [&](std::string_view& rest, char sep) {
    const std::size_t at = rest.find(sep);
    std::string_view p = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return p;
  };
  // Skips blanks and reads empty text as 0; any other non-digit gives -1. Testing n before
  // multiplying keeps it at 999999 or less, so it cannot overflow.
  auto number = [](std::string_view s) {
    int n = 0;
    for (char ch : s) {
      if (ch == ' ') continue;
      if (ch < '0' || ch > '9' || n > 99999) return -1;
      n = n * 10 + (ch - '0');
    }
    return n;
  };
  // Looked up before part() eats the text, since a missing part and a blank one look alike
  // afterwards. "Laser" keeps the old pages, while "Laser,2," clears them, meaning every page.
  const bool copiesGiven = text.find(',') != std::string_view::npos;
  const bool pagesGiven = copiesGiven && text.find(',', text.find(',') + 1) != std::string_view::npos;
  c.printer.name = std::string(part(text, ','));
  // Reset ahead of the early returns, so an answer naming only a printer does not keep an earlier
  // file or format.
  c.printer.file.clear();
  c.printer.format = fiber::Printer::Format::Native;
  if (!copiesGiven) return;
  const int copies = number(part(text, ','));
  if (copies >= 1) c.copies = std::min(copies, 999);
  if (!pagesGiven) return;
  std::string_view pages = part(text, ',');
  c.pages.clear();
  while (!pages.empty()) {
    std::string_view span = part(pages, ';');
    const std::size_t dash = span.find('-');
    const int from = number(span.substr(0, dash));
    const int to = dash == std::string_view::npos ? from : number(span.substr(dash + 1));
    // With pageCount 4, "2-3;5;3-9" keeps 2-3, drops 5 and cuts 3-9 to 3-4. Unreadable numbers
    // arrive as -1 and are dropped too.
    if (from < 1 || to < from || from > pageCount) continue;
    c.pages.push_back({from, std::min(to, pageCount)});
  }
  // The format, then the file: the rest of the text whole, commas and all.
  if (part(text, ',') == "pdf") c.printer.format = fiber::Printer::Format::Pdf;
  c.printer.file = std::string(text);
}

// A font travels as "name,size,colour,weight,italic,underline,strikeout";
// an answer that stops early leaves the later parts as they were.
bool fontDialog(std::string_view title, Font& font) {
  std::string v = font.name + "," + std::to_string(font.size) + "," + std::to_string(font.colour) + "," +
                  std::to_string(font.weight) + "," + (font.italic ? "1" : "0") + "," +
                  (font.underline ? "1" : "0") + "," + (font.strikeOut ? "1" : "0");
  if (!valueDialog(Question::Kind::Font, title, v)) return false;
  std::vector<std::string> f;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = v.find(',', start);
    f.push_back(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // A missing or blank part keeps the present value: "Arial,,255" changes the name and the colour
  // but not the size.
  auto num = [&](std::size_t i, int def) { return i < f.size() && !f[i].empty() ? std::atoi(f[i].c_str()) : def; };
  font.name = f[0];
  font.size = num(1, font.size);
  font.colour = num(2, font.colour);
  font.weight = num(3, font.weight);
  font.italic = num(4, font.italic) != 0;
  font.underline = num(5, font.underline) != 0;
  font.strikeOut = num(6, font.strikeOut) != 0;
  return true;
}

bool colourDialog(std::string_view title, int& colour) {
  std::string v = std::to_string(colour);
  if (!valueDialog(Question::Kind::Colour, title, v)) return false;
  colour = std::atoi(v.c_str());
  return true;
}

bool dateDialog(int& date, std::string_view title) {
  std::string v = std::to_string(date);
  if (!valueDialog(Question::Kind::Date, title, v)) return false;
  date = std::atoi(v.c_str());
  return true;
}

// A separator is stored as the number of items before it: "&Insert|Ch&ange|-|~Select" stores 2,
// and Select is item 3. The marks stay on the stored items, so a greyed choice can be turned into
// 0 at the end.
int popup(std::string_view items) {
  Question q;
  q.kind = Question::Kind::Popup;
  for (auto& item : split(items)) {
    if (item == "-") q.separators.push_back(static_cast<int>(q.buttons.size()));
    else q.buttons.push_back(item);
  }
  q = ask(std::move(q));
  if (q.answer < 1 || q.answer > static_cast<int>(q.buttons.size())) return 0;
  if (popupItem(q.buttons[q.answer - 1]).greyed) return 0;
  return q.answer;
}

// Takes marks off the front until another character comes, so "~+Paste" and "+~Paste" give the
// same result.
PopupItem popupItem(std::string_view item) {
  PopupItem p;
  for (; !item.empty(); item.remove_prefix(1)) {
    if (item.front() == '~') p.greyed = true;
    else if (item.front() == '+') p.checked = true;
    else break;
  }
  p.text = std::string(item);
  return p;
}

void help(std::string_view topic, std::string_view notFound, std::string_view caption) {
  Desktop& d = Desktop::current();
  if (!d.helpFolder.empty()) {
    std::filesystem::path page = std::filesystem::path(d.helpFolder) / (std::string(topic) + ".html");
    std::error_code ec;
    // With the error_code, a look-up that fails counts as no page instead of throwing, and the
    // message box follows.
    if (std::filesystem::exists(page, ec)) {
      d.observer().showHelp(page.string());
      return;
    }
  }
  message(notFound, caption, Icon::Information);
}

}  // namespace qv::ui
