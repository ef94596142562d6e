#include "runtime/base/ini.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "runtime/base/filemode.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/infolder.h"
#include "runtime/base/plainread.h"
#include "runtime/base/text.h"

namespace qv::base {

namespace {

std::string_view trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// A line of the file, its line end kept apart so that it is written back
// exactly as it was.
struct Line {
  std::string text;
  std::string end;
};

// Only a plain file of a settings file's size is read: a link at the name
// (to a private file of the user's), a pipe or an endless file is left
// alone, noted, and the settings are taken as missing. False with the
// refusal when something other than a plain file stands at the name.
bool loadLines(const std::string& path, std::vector<Line>& lines, FileError* refused = nullptr) {
  std::string all;
  if (FileError e = readPlainFile(path, kSettingsCap, all)) {
    if (isRefusal(e)) {
      noteRefusal(e);
      if (refused) *refused = e;
    }
    return false;
  }
  std::size_t i = 0;
  while (i < all.size()) {
    const std::size_t nl = all.find('\n', i);
    Line l;
    if (nl == std::string::npos) {
      l.text = all.substr(i);
      i = all.size();
    } else {
      std::size_t end = nl;
      if (end > i && all[end - 1] == '\r') --end;
      l.text = all.substr(i, end - i);
      l.end = all.substr(end, nl + 1 - end);
      i = nl + 1;
    }
    lines.push_back(std::move(l));
  }
  return true;
}

// "[name]" -> name; nullopt-like empty flag for other lines.
bool sectionName(std::string_view line, std::string_view& name) {
  const std::string_view t = trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  const std::size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  name = trim(t.substr(1, close - 1));
  return true;
}

bool keyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::string_view t = trim(line);
  if (t.empty() || t.front() == ';') return false;
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = trim(t.substr(0, eq));
  value = trim(t.substr(eq + 1));
  return true;
}

// Writes the lines into a new file beside the file and moves it over it, so
// that a failure never leaves a half-written settings file. The new file's
// name is nobody's to foresee: a link planted beside the settings is never
// written through.
FileError saveLines(const std::string& path, const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) out += l.text + l.end;
  FreshFile tmp;
  if (auto e = makeFresh(path, ".qvtmp", newFileMode(path), tmp)) return e;
  std::size_t done = 0;
  int err = 0;
  while (done < out.size()) {
    const ssize_t w = ::write(tmp.fd(), out.data() + done, out.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  if (const int closed = tmp.close(); err == 0) err = closed;
  const std::size_t slash = path.rfind('/');
  if (err == 0) err = tmp.giveName(slash == std::string::npos ? path : path.substr(slash + 1));
  if (err != 0) tmp.drop();
  return FileError::fromErrno(err);
}

// The line end the file uses ("\r\n" for a new file).
std::string lineEnd(const std::vector<Line>& lines) {
  for (const Line& l : lines)
    if (!l.end.empty()) return l.end;
  return "\r\n";
}

bool hasSection(const std::vector<Line>& lines, std::string_view section) {
  for (const Line& l : lines) {
    std::string_view name;
    if (sectionName(l.text, name) && equalsNoCase(name, trim(section))) return true;
  }
  return false;
}

// Starts a new section at the end of the file, after a blank line.
void appendHeader(std::vector<Line>& lines, std::string_view section, const std::string& eol) {
  if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
  if (!lines.empty() && !trim(lines.back().text).empty()) lines.push_back(Line{"", eol});
  lines.push_back(Line{"[" + std::string(trim(section)) + "]", eol});
}

}  // namespace

namespace {

// The key lines of every "[section]" of the file, in the file's order.
std::vector<std::pair<std::string, std::string>> sectionKeys(std::string_view file, std::string_view section) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::vector<Line> lines;
  if (!loadLines(resolveName(file), lines)) return keys;
  bool inSection = false;
  for (const Line& l : lines) {
    std::string_view name, k, v;
    if (sectionName(l.text, name)) {
      inSection = equalsNoCase(name, trim(section));
      continue;
    }
    if (inSection && keyLine(l.text, k, v)) keys.emplace_back(k, v);
  }
  return keys;
}

// The first of the keys named `key`.
const std::string* findKey(const std::vector<std::pair<std::string, std::string>>& keys, std::string_view key) {
  for (const auto& [k, v] : keys)
    if (equalsNoCase(k, trim(key))) return &v;
  return nullptr;
}

long long wholeNumber(const std::string& v, long long def) {
  const char* b = v.data();
  // One sign only: "+-5" is no number.
  if (!v.empty() && v[0] == '+') {
    ++b;
    if (v.size() > 1 && v[1] == '-') return def;
  }
  long long n = 0;
  const auto r = std::from_chars(b, v.data() + v.size(), n);
  return r.ec == std::errc() ? n : def;
}

}  // namespace

std::string readIni(std::string_view file, std::string_view section, std::string_view key, std::string_view def) {
  const auto keys = sectionKeys(file, section);
  const std::string* v = findKey(keys, key);
  return v ? *v : std::string(def);
}

long long readIniInt(std::string_view file, std::string_view section, std::string_view key, long long def) {
  return wholeNumber(readIni(file, section, key), def);
}

IniSection::IniSection(std::string_view file, std::string_view section) : keys_(sectionKeys(file, section)) {}

std::string IniSection::get(std::string_view key, std::string_view def) const {
  const std::string* v = findKey(keys_, key);
  return v ? *v : std::string(def);
}

long long IniSection::getInt(std::string_view key, long long def) const { return wholeNumber(get(key), def); }

namespace {

// One key set in the lines: in its place when the section has it, else at
// the section's end, the section made at the file's end when it is missing.
void setKey(std::vector<Line>& lines, std::string_view section, std::string_view key, std::string_view value) {
  const std::string eol = lineEnd(lines);
  const std::string keyText(trim(key));
  const std::string newLine = keyText + "=" + std::string(trim(value));

  // Find the section, the key within it, and the last key line of it.
  std::ptrdiff_t header = -1, found = -1, lastContent = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name, k, v;
    if (sectionName(lines[i].text, name)) {
      if (header >= 0) break;  // past the section
      if (equalsNoCase(name, trim(section))) header = static_cast<std::ptrdiff_t>(i), lastContent = header;
      continue;
    }
    if (header < 0) continue;
    if (!trim(lines[i].text).empty()) lastContent = static_cast<std::ptrdiff_t>(i);
    if (keyLine(lines[i].text, k, v) && equalsNoCase(k, keyText)) {
      found = static_cast<std::ptrdiff_t>(i);
      break;
    }
  }
  if (found >= 0) {
    std::string_view k, v;
    keyLine(lines[found].text, k, v);
    lines[found].text = std::string(k) + "=" + std::string(trim(value));  // the key keeps its spelling
  } else if (header >= 0) {
    const auto at = static_cast<std::size_t>(lastContent);
    if (lines[at].end.empty()) lines[at].end = eol;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, Line{newLine, eol});
  } else {
    appendHeader(lines, section, eol);
    lines.push_back(Line{newLine, eol});
  }
}

}  // namespace

FileError writeIni(std::string_view file, std::string_view section, std::string_view key, std::string_view value) {
  return writeIni(file, section, {{std::string(key), std::string(value)}});
}

FileError writeIni(std::string_view file, std::string_view section,
                   const std::vector<std::pair<std::string, std::string>>& keys) {
  const std::string path = resolveName(file);
  std::vector<Line> lines;
  FileError refused;
  if (!loadLines(path, lines, &refused) && refused) return refused;
  for (const auto& [key, value] : keys) setKey(lines, section, key, value);
  return saveLines(path, lines);
}

FileError addIniSection(std::string_view file, std::string_view section, const std::vector<std::string>& body) {
  const std::string path = resolveName(file);
  std::vector<Line> lines;
  FileError refused;
  if (!loadLines(path, lines, &refused) && refused) return refused;
  if (hasSection(lines, section)) return {};
  const std::string eol = lineEnd(lines);
  appendHeader(lines, section, eol);
  for (const std::string& b : body) lines.push_back(Line{b, eol});
  return saveLines(path, lines);
}

}  // namespace qv::base
