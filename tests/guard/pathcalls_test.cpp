// Nothing in the programs reaches a file by its path outside the door's own
// sources: every open, delete, rename and look at a name of the data folder
// goes beneath the folder held by descriptor, with no link in any part
// (base::openBeneath and the names built on it, db::InFolder, SQLite
// through the write gate). This reads the sources and counts each call
// that takes a path: a system call by path (::open, ::unlink, ::rename,
// ::stat, ...), any std::filesystem call but a path's own, a file stream,
// Qt's file classes and sqlite3_open*. A source may hold no more of them
// than the list below allows it, and no fewer; one not listed, none.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace qv {
namespace {

// Comments blanked out, and the text of every literal (a path named in
// words, a message), so only code is counted.
std::string codeOf(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    if (s.compare(i, 2, "//") == 0) {
      while (i < n && s[i] != '\n') out += ' ', ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = std::min(n, s.find("*/", i + 2) == std::string::npos ? n : s.find("*/", i + 2) + 2);
      for (; i < end; ++i) out += s[i] == '\n' ? '\n' : ' ';
    } else if (s.compare(i, 2, "R\"") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(s[i - 1])))) {
      const std::size_t open = s.find('(', i);
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = std::min(n, s.find(close, open) == std::string::npos ? n : s.find(close, open) + close.size());
      out += "\"\"";
      for (i += 2; i < end; ++i) out += s[i] == '\n' ? '\n' : ' ';
    } else if (s[i] == '"' || (s[i] == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(s[i - 1]))))) {
      const char q = s[i];
      out += q;
      for (++i; i < n && s[i] != q; ++i) {
        if (s[i] == '\\') out += ' ', ++i;
        out += ' ';
      }
      out += q;
      ++i;
    } else {
      out += s[i++];
    }
  }
  return out;
}

// The calls that take a path, in code.
int pathCalls(const std::string& code) {
  static const std::regex byPath(
      R"(::(open|open64|creat|unlink|remove|rename|stat|lstat|access|opendir|mkdir|rmdir|truncate|chmod|chown|symlink|link|readlink|realpath|fopen|mkfifo)\s*\()");
  static const std::regex libc(R"(\b(fopen|opendir|realpath)\s*\()");
  static const std::regex others[] = {
      std::regex(R"((std::filesystem|\bfs)::(?!path\b)\w+)"),
      std::regex(R"(std::(i|o)?fstream\b)"),
      std::regex(R"(\b(QFile|QSaveFile|QDir|QFileInfo|QDirIterator)\b)"),
      std::regex(R"(\bsqlite3_open\w*\s*\()"),
  };
  int n = 0;
  // ::name( of the global namespace, not a member or another namespace's.
  auto global = [&](const std::regex& re) {
    for (auto it = std::sregex_iterator(code.begin(), code.end(), re); it != std::sregex_iterator(); ++it) {
      const std::size_t at = std::size_t(it->position());
      const char before = at > 0 ? code[at - 1] : ' ';
      const bool joined = std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.' ||
                          before == '>' || before == ':';
      if (!joined) ++n;
    }
  };
  global(byPath);
  global(libc);
  for (const std::regex& re : others) n += int(std::distance(std::sregex_iterator(code.begin(), code.end(), re), {}));
  return n;
}

// What each source may hold, and why.
const std::map<std::string, int>& allowed() {
  static const std::map<std::string, int> list{
      // The door's own: the one walker beneath a held folder and SQLite's
      // file layer over it.
      {"src/runtime/base/infolder.cpp", 2},
      {"src/runtime/db/writegate.cpp", 3},

      // Outside the data folder by design: the station's own settings and
      // the programs' own folder (a program started, the process's own
      // name, the system's process table).
      {"src/common/station.cpp", 1},
      {"src/runtime/base/launch.cpp", 2},
      {"src/common/calculator.cpp", 2},
      {"src/zuvidu/drivetable.cpp", 3},      // the station's settings folder made, a copy beside it removed
      // Qt's file over the descriptor of a file made fresh beneath its folder.
      {"src/runtime/report/paint.cpp", 2},

      // Not yet through the door: each still reaches a name by its path.
      // Lower a count as its calls go; never raise one.
      {"src/common/running.cpp", 1},            // the folder's name as said to the user
      {"src/frame/commands.cpp", 1},            // the working folder for a program started
      {"src/frame/preferences.cpp", 2},         // the folder's name as said to the user
      {"src/frame/secondcopy.cpp", 7},          // the second copy's marker
      {"src/letters/win_viewcsvfile.cpp", 1},   // the export's whole name as said to the user
      {"src/members/photo_display.cpp", 2},     // a photo's place compared with the folder
      {"src/runtime/base/bytefile.cpp", 1},     // the byte file's open by path
      {"src/runtime/base/filemode.cpp", 2},     // a folder made in a chooser, given its mode by name
      // Whether a name is there while its spelling is found without regard
      // to case: only a look, which chooses a spelling; what is then opened,
      // renamed or removed is reached through the door.
      {"src/runtime/base/folder.cpp", 1},
      {"src/runtime/base/folderlist.cpp", 6},   // a folder's listing for a chooser
      // The system's machine and boot identity, and its process table.
      {"src/runtime/base/presence.cpp", 2},
      {"src/runtime/qtui/questions.cpp", 2},    // a file chosen in a dialog
      {"src/runtime/report/pagespool.cpp", 2},  // the report spool
      {"src/runtime/ui/dialogs.cpp", 1},        // a help page looked for
      {"src/runtime/ui/script.cpp", 2},         // the scripted runs' own output folder
      {"src/zuvidu/backform.cpp", 2},           // the folder's name as said to the user
      {"src/zuvidu/frame.cpp", 6},              // the backup utility's start
      {"src/zuvidu/heldfolder.cpp", 1},         // a destination folder opened by name
      {"src/zuvidu/restform.cpp", 2},           // the folder's name as said to the user
      {"src/zuvidu/restproc.cpp", 1},           // the destination's name
  };
  return list;
}

TEST(PathCalls, NoSourceReachesAFileByItsPathBeyondWhatItIsAllowed) {
  namespace fs = std::filesystem;
  const fs::path root(QV_SOURCE_DIR);
  int sources = 0;
  std::ostringstream over, under, gone;
  for (const auto& [name, n] : allowed())
    if (!fs::exists(root / name)) gone << "\n  " << name;
  for (const auto& e : fs::recursive_directory_iterator(root / "src")) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    ++sources;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string name = fs::relative(e.path(), root).generic_string();
    const int n = pathCalls(codeOf(text));
    const auto it = allowed().find(name);
    const int may = it == allowed().end() ? 0 : it->second;
    if (n > may) over << "\n  " << name << ": " << n << " calls by path, " << may << " allowed";
    if (n < may) under << "\n  " << name << ": " << n << " now, " << may << " listed";
  }
  EXPECT_GT(sources, 100);
  EXPECT_TRUE(over.str().empty()) << "reaching files by their path outside the door:" << over.str();
  // The list says what is there: a count comes down as calls go, and a
  // source that went (or moved) leaves it.
  EXPECT_TRUE(under.str().empty()) << "the list must come down:" << under.str();
  EXPECT_TRUE(gone.str().empty()) << "listed, but no such source:" << gone.str();
}

// The count sees what it is meant to, and nothing in comments or words.
TEST(PathCalls, TheCountTakesCallsByPathAndNothingElse) {
  const struct {
    const char* code;
    int calls;
  } cases[] = {
      {"::open(p.c_str(), O_RDONLY);", 1},
      {"int fd = ::openat(dir, leaf, O_RDONLY);", 0},
      {"db::open(f); x.open(); p->rename(a);", 0},
      {"::unlink(a); ::rename(a, b); ::stat(a, &st);", 3},
      {"std::filesystem::exists(p); fs::remove(p);", 2},
      {"std::filesystem::path(p).filename(); namespace fs = std::filesystem;", 0},
      {"std::ifstream in(p); QFile f(p); sqlite3_open_v2(p, &db, 0, 0);", 3},
      {"// ::unlink(p) by path\n/* fs::remove(p) */ say(\"::open( it \");", 0},
      {"FILE* f = fopen(p, \"r\");", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(pathCalls(codeOf(c.code)), c.calls) << c.code;
}

}  // namespace
}  // namespace qv
