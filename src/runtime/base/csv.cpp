#include "runtime/base/csv.h"

#include <cstring>

#include "runtime/base/text.h"

namespace qv::base {

namespace {

// A signed number ("-12.50", "+5") is a number, not a formula; nor is a
// lone "-", the placeholder of a blank address line that mail-merged
// letters print as it stands.
bool noFormula(std::string_view field) {
  if (field == "-") return true;
  const std::string_view rest = field.substr(1);
  return (field.front() == '-' || field.front() == '+') && !rest.empty() &&
         rest.find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace

bool csvNeedsQuotes(std::string_view field) {
  // A line end inside a field would split the record; a leading = + - or @
  // is quoted so that a spreadsheet opening the file sees it as text
  // written by a reader that honours quotes, never as a bare formula.
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  if (field.empty() || std::string_view("=+-@").find(field.front()) == std::string_view::npos) return false;
  return !noFormula(field);
}

bool csvLooksLikeFormula(std::string_view field) {
  if (field.empty() || std::string_view("=+-@\t\r").find(field.front()) == std::string_view::npos) return false;
  return !noFormula(field);
}

std::string csvLine(std::span<const std::string_view> fields, CsvQuoting quoting) {
  std::string line;
  appendCsvLine(line, fields, quoting);
  return line;
}

namespace {

// Whether a field's first byte may begin a formula (= + - @, a tab or a
// carriage return): one comparison rules out letters and digits.
inline bool mayStartFormula(unsigned char c) {
  return c <= '@' && (c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r');
}

}  // namespace

void appendCsvLine(std::string& line, std::span<const std::string_view> fields, CsvQuoting quoting) {
  // The room of the longest line these fields can make (every character a
  // quote written twice, each field quoted with an apostrophe
  // in front, a comma after it) is taken
  // once, the line written into it and cut to what it took.
  std::size_t room = 0;
  for (const std::string_view f : fields) room += 2 * f.size() + 4;
  const std::size_t start = line.size();
  line.resize(start + room);
  char* out = line.data() + start;
  bool first = true;
  for (const std::string_view raw : fields) {
    if (!first) *out++ = ',';
    first = false;
    const std::string_view f = clip(raw);
    const bool quote = quoting == CsvQuoting::Always || csvNeedsQuotes(f);
    if (quote) *out++ = '"';
    if (!f.empty()) {
      // Quotes alone do not stop a spreadsheet from evaluating a cell that
      // starts like a formula: the apostrophe makes it text there, and
      // every export is written through here.
      if (mayStartFormula(static_cast<unsigned char>(f.front())) && csvLooksLikeFormula(f)) *out++ = '\'';
      // Byte by byte, a quote inside written twice: fields are short, and a
      // call to find each quote would cost more than the copy.
      for (const char c : f) {
        *out++ = c;
        if (c == '"') *out++ = '"';
      }
    }
    if (quote) *out++ = '"';
  }
  line.resize(std::size_t(out - line.data()));
}

std::string csvLine(std::initializer_list<std::string_view> fields, CsvQuoting quoting) {
  return csvLine(std::span<const std::string_view>(fields.begin(), fields.size()), quoting);
}

namespace {

// Parses text into fields; `open` tells whether the text ended inside a
// quoted field (whose text then continues with the next line).
void parseInto(std::string_view text, std::vector<std::string>& fields, bool& open) {
  std::size_t i = 0;
  if (!open) fields.emplace_back();
  while (i <= text.size()) {
    std::string& f = fields.back();
    if (open) {
      // Inside quotes: up to the closing quote; "" is one quote.
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            f += '"';
            i += 2;
            continue;
          }
          open = false;
          ++i;
          break;
        }
        f += text[i++];
      }
      if (open) return;  // the record goes on with the next line
    }
    // Outside quotes: up to the next comma. A quote at the start of a
    // field opens it; elsewhere it is taken as it stands.
    while (i < text.size() && text[i] != ',') {
      if (text[i] == '"' && f.empty() && !open) {
        open = true;
        ++i;
        break;
      }
      f += text[i++];
    }
    if (open) continue;
    if (i >= text.size()) return;
    ++i;  // the comma
    fields.emplace_back();
  }
}

}  // namespace

bool parseCsvLine(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  bool open = false;
  parseInto(line, fields, open);
  return !open;
}

FileError CsvWriter::open(std::string_view name, CsvQuoting quoting, TextWriter::Mode mode) {
  quoting_ = quoting;
  return out_.open(name, mode);
}

FileError CsvWriter::append(std::span<const std::string_view> fields) { return out_.writeLine(csvLine(fields, quoting_)); }

FileError CsvWriter::append(std::initializer_list<std::string_view> fields) {
  return append(std::span<const std::string_view>(fields.begin(), fields.size()));
}

bool CsvReader::next(std::vector<std::string>& fields) {
  fields.clear();
  std::string line;
  if (!in_.readLine(line)) return false;
  bool open = false;
  parseInto(line, fields, open);
  while (open) {
    const std::string end(in_.lineEnd());
    if (end.empty() || !in_.readLine(line)) break;  // an unclosed quote ends with the file
    fields.back() += end;
    parseInto(line, fields, open);
  }
  return true;
}

}  // namespace qv::base
