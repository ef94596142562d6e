// Who may read what the backup utility writes: a set is no wider than the
// narrowest file it holds (nor than a new file of its folder), and a
// restored file keeps the mode of the file it replaces, else a new file's
// of its folder; under the usual umask, in a tight and a group-shared
// folder.
#include <sys/stat.h>

#include "restoring.h"

namespace qv::zuvidu::testing {
namespace {

unsigned modeOf(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

class FileModes : public Restoring {
 protected:
  void SetUp() override {
    old_ = ::umask(022);
    Restoring::SetUp();
  }
  void TearDown() override {
    Restoring::TearDown();
    ::umask(old_);
  }
  mode_t old_ = 0;
};

TEST_F(FileModes, SetsAndRestoredFilesKeepTheModesTheClubGaveThem) {
  struct Case {
    const char* name;
    unsigned folder;   // of the data folder, the drive's folder and the other location
    unsigned members;  // MEMBERS2.TPS, which the club narrowed
    unsigned others;   // the other files
    unsigned set;      // the set's disk file
    unsigned newFile;  // a file restored where none was
  } cases[] = {
      {"tight", 0700, 0600, 0600, 0600, 0600},
      // Widened by the club for its group: restored as it stood.
      {"tight, members widened", 0700, 0640, 0600, 0600, 0600},
      {"group-shared", 02770, 0600, 0660, 0600, 0660},
      {"group-shared, nothing narrowed", 02770, 0660, 0660, 0660, 0660},
  };
  for (const Case& c : cases) {
    for (const bool compress : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (compress ? ", compressed" : ""));
      std::filesystem::remove_all("BKP236X7");
      for (const char* f : {"E", "other"}) {
        std::filesystem::remove_all(f);
        std::filesystem::create_directory(f);
        ::chmod(f, c.folder);
      }
      ::chmod(".", c.folder);
      const Files files = originals();
      putAll(files);
      for (const auto& [n, d] : files) ::chmod(base::lower(n).c_str(), n == "MEMBERS2.TPS" ? c.members : c.others);
      start();
      backup(compress);
      for (const auto& e : std::filesystem::directory_iterator("E"))
        if (e.is_regular_file()) {
          EXPECT_EQ(modeOf(e.path()), c.set) << e.path();
        }

      // Over the files the folder holds: each keeps its own mode.
      restore("E");
      done();
      EXPECT_EQ(getAll(files), digest(files));
      EXPECT_EQ(modeOf("members2.tps"), c.members);
      EXPECT_EQ(modeOf("small.tps"), c.others);
      EXPECT_EQ(modeOf("export.csv"), c.others);
      // Where there were none: a new file's mode there.
      start();
      restore("E", (dir() / "other").string());
      done();
      for (const char* n : {"members2.tps", "small.tps", "export.csv", "small.tps-lock"})
        EXPECT_EQ(modeOf(dir() / "other" / n), c.newFile) << n;
      EXPECT_EQ(modeOf("BKP236X7") & 0777, c.folder & 0777) << "the restore's own folder";
      for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.is_regular_file()) {
          EXPECT_EQ(modeOf(e.path()) & 0007, 0u) << e.path() << " is open to every account";
        }
    }
  }
}

}  // namespace
}  // namespace qv::zuvidu::testing
