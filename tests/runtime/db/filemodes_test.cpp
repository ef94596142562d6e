// Who may read the files the layers make, under the usual umask (022): a
// new file is its owner's alone in a tight folder, its owner's and the
// group's in a folder shared with a group, never every account's; a file
// made anew over an old one is no wider than the old one; a copy keeps
// the mode of the file it copies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "records.h"
#include "runtime/base/bytefile.h"
#include "runtime/base/folder.h"
#include "runtime/base/folderlist.h"
#include "runtime/base/ini.h"
#include "runtime/base/presence.h"
#include "runtime/base/textfile.h"
#include "runtime/db/csvfile.h"

namespace qv::dbtest {
namespace {

struct ExportRecord {
  QV_DB_RECORD(ExportRecord, "EXP", "export.csv");
  QV_CSV_QUOTING(Always);
  QV_FIELD(NAME, FixedText<10>);
};

unsigned modeOf(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

class FileModes : public DbTest {
 protected:
  void SetUp() override {
    old_ = ::umask(022);
    DbTest::SetUp();
  }
  void TearDown() override {
    DbTest::TearDown();
    ::umask(old_);
  }
  void put(const std::string& name, unsigned mode) {
    std::ofstream(path(name)) << "x";
    ::chmod(path(name).c_str(), mode);
  }
  mode_t old_ = 0;
};

TEST_F(FileModes, EveryFileMadeOrCopiedInATightOrAGroupSharedFolder) {
  struct Case {
    const char* name;
    unsigned folder, made, madeFolder;
  } cases[] = {{"tight", 0700, 0600, 0700}, {"group-shared", 02770, 0660, 02770}, {"group-writable", 0770, 0660, 0770}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db::releaseIdleConnections();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    ::chmod(dir_.c_str(), c.folder);
    db::setDataFolder(dir_);  // the folder made anew is the one held

    // A data file, its lock file and its journal's leftovers.
    db::File<Members> m;
    ASSERT_EQ(db::create(m), 0);
    ASSERT_EQ(db::open(m, db::SharedReadWrite), 0);
    m.MemberID = 1;
    ASSERT_EQ(db::add(m), 0);
    db::close(m);
    EXPECT_EQ(modeOf(path("members2.tps")), c.made);
    EXPECT_EQ(modeOf(path("members2.tps-lock")), c.made);

    // Copies keep the source's mode, the club's narrower one included,
    // whether new or over an older, wider copy.
    for (const unsigned source : {c.made, 0600u}) {
      SCOPED_TRACE(source);
      ::chmod(path("members2.tps").c_str(), source);
      std::filesystem::remove(path("copy.tps"));
      ASSERT_EQ(db::copy("members2.tps", "copy.tps"), 0);
      EXPECT_EQ(modeOf(path("copy.tps")), source);
      ::chmod(path("copy.tps").c_str(), 0644);
      ASSERT_EQ(db::copy("members2.tps", "copy.tps"), 0);
      EXPECT_EQ(modeOf(path("copy.tps")), source);
      ::chmod(path("copy.tps").c_str(), 0644);
      ASSERT_EQ(db::replace("copy.tps", path("members2.tps")), 0);
      EXPECT_EQ(modeOf(path("copy.tps")), source);
      put("plain.txt", source);
      ASSERT_FALSE(base::copyFile(path("plain.txt"), path("plain.copy")));
      EXPECT_EQ(modeOf(path("plain.copy")), source);
    }

    // Settings: a new file as a new data file; an old one no wider than it
    // was, and narrowed to the folder's rule.
    ASSERT_FALSE(base::writeIni(path("QVal.ini"), "s", "k", "v"));
    EXPECT_EQ(modeOf(path("QVal.ini")), c.made);
    put("narrow.ini", 0600);
    ASSERT_FALSE(base::writeIni(path("narrow.ini"), "s", "k", "v"));
    EXPECT_EQ(modeOf(path("narrow.ini")), 0600u);
    put("wide.ini", 0666);
    ASSERT_FALSE(base::writeIni(path("wide.ini"), "s", "k", "v"));
    EXPECT_EQ(modeOf(path("wide.ini")), c.made);

    // An export, a log, a backup file, the programs' hold on the folder.
    db::CsvFile<ExportRecord> exp;
    ASSERT_EQ(db::create(exp), 0);
    ASSERT_EQ(db::open(exp), 0);
    exp.NAME = "Ann";
    ASSERT_EQ(db::add(exp), 0);
    ASSERT_EQ(db::close(exp), 0);
    EXPECT_EQ(modeOf(path("export.csv")), c.made);
    {
      base::TextWriter log;
      ASSERT_FALSE(log.open(path("run.log"), base::TextWriter::Mode::Append));
      ASSERT_FALSE(log.writeLine("line"));
    }
    EXPECT_EQ(modeOf(path("run.log")), c.made);
    {
      base::ByteFile f;
      ASSERT_FALSE(f.open(path("1.BKP"), 1024, base::ByteFile::Mode::Create));
    }
    EXPECT_EQ(modeOf(path("1.BKP")), c.made);
    { base::Presence hold(path("running-lock")); }
    EXPECT_EQ(modeOf(path("running-lock")), c.made);
    ASSERT_FALSE(base::makeFolder(path("datacopy")));
    EXPECT_EQ(modeOf(path("datacopy")), c.madeFolder);

    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
      EXPECT_EQ(modeOf(e.path().string()) & 0007, 0u) << e.path() << " is open to every account";
  }
}

}  // namespace
}  // namespace qv::dbtest
