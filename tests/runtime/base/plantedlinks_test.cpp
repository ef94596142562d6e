// Another account that can write the data folder puts a link at a name a
// writer is known to use, pointing at a file of the station's user (a
// shell profile): no writer ever writes through it, nor changes its
// target's mode.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "runtime/base/bytefile.h"
#include "runtime/base/folder.h"
#include "runtime/base/ini.h"
#include "runtime/base/presence.h"
#include "runtime/base/textfile.h"
#include "runtime/base/wholetext.h"
#include "work_folder.h"

namespace qv::base {
namespace {

namespace fs = std::filesystem;

// Keeps the links' target in a folder beside the work folder, so a write that reaches it has left
// the data folder. This class makes and removes that folder itself.
class PlantedLinks : public testing::WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    victim_ = dir().string() + "-home/.profile";
    fs::create_directories(fs::path(victim_).parent_path());
  }
  void TearDown() override {
    fs::remove_all(fs::path(victim_).parent_path());
    WorkFolderTest::TearDown();
  }
  // The mask drops the file type. As st starts zeroed, a failed stat gives mode 0, which cannot
  // pass for 0640.
  unsigned victimMode() const {
    struct stat st {};
    ::stat(victim_.c_str(), &st);
    return st.st_mode & 07777;
  }
  std::string victim_;
};

TEST_F(PlantedLinks, NoWriterWritesThroughALinkAtANameItUses) {
  // Two of the writers put the process id in their temporary names. The link must sit at exactly
  // that name, or the writer would never meet it and the case would prove nothing.
  const std::string pid = std::to_string(::getpid());
  struct Case {
    const char* what;
    std::string planted;
    std::function<void()> write;
  };
  // The first three writers must still finish their work despite the link; the byte file and the
  // text file, where the link has the requested name itself, must be refused.
  const std::vector<Case> cases{
      {"the settings' new text", "tessmere.ini.qvtmp" + pid,
       [] {
         EXPECT_FALSE(writeIni("tessmere.ini", "Club", "Name", "Tessmere"));
         EXPECT_EQ(readIni("tessmere.ini", "Club", "Name"), "Tessmere");
       }},
      {"a copy's new file", "saved.csv.qvcopy" + pid,
       [] {
         put("export.csv", "the export");
         EXPECT_FALSE(copyFile("export.csv", "saved.csv"));
         EXPECT_EQ(get("saved.csv"), "the export");
       }},
      {"an export's lock file", "export.csv-lock",
       [] {
         WholeTextWriter w;
         ASSERT_FALSE(w.open("export.csv"));
         EXPECT_FALSE(w.writeLine("a,b"));
         EXPECT_FALSE(w.close());
         EXPECT_EQ(get("export.csv"), "a,b\r\n");
       }},
      {"a byte file made anew", "chunk.bkx",
       [] { EXPECT_TRUE(ByteFile().open("chunk.bkx", 1, ByteFile::Mode::Create)) << "refused"; }},
      {"a text file added to", "notes.txt",
       [] {
         TextWriter w;
         EXPECT_TRUE(w.open("notes.txt")) << "refused";
       }},
      {"a program's run hold", "running-lock", [] { Presence hold("running-lock"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Text and mode are set afresh each round, so one case cannot affect the next.
    put(victim_, "the user's own profile\n");
    ::chmod(victim_.c_str(), 0640);
    fs::create_symlink(victim_, c.planted);
    c.write();
    EXPECT_EQ(get(victim_), "the user's own profile\n");
    EXPECT_EQ(victimMode(), 0640u);
    // Removes the link and not its target, and does no harm if the writer has already taken the
    // name away.
    fs::remove(c.planted);
  }
}

}  // namespace
}  // namespace qv::base
