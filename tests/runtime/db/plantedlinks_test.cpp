// Links another account puts at the names the record layer makes beside a
// data file (its side lock file, a restore's temporary record, the data
// file itself) never have the layer write through them or change the mode
// of what they point at.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "records.h"
#include "runtime/db/file.h"

namespace qv::dbtest {
namespace {

using db::File;
namespace fs = std::filesystem;

class PlantedLinks : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    victim_ = dir_ + "-home/.profile";
    fs::create_directories(fs::path(victim_).parent_path());
  }
  void TearDown() override {
    fs::remove_all(fs::path(victim_).parent_path());
    DbTest::TearDown();
  }
  std::string victim() const {
    std::ifstream in(victim_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  unsigned victimMode() const {
    struct stat st {};
    ::stat(victim_.c_str(), &st);
    return st.st_mode & 07777;
  }
  std::string victim_;
};

// A link to a file of the user's, or to a name where the user has none
// (a file made there would be the user's, for the other account to fill).
TEST_F(PlantedLinks, TheLayerNeverWritesThroughALinkBesideAFile) {
  struct Case {
    const char* what;
    std::string planted;
    bool dangling;
    std::function<void()> write;
  };
  const std::vector<Case> cases{
      {"the data file's side lock file", "members2.tps-lock", true,
       [] {
         File<Members> m;
         EXPECT_NE(db::create(m), 0) << "refused";
       }},
      {"a restore's temporary record", ".swap-intent.tmp", false,
       [this] {
         fs::create_directory(path("BKP236X7"));
         File<Members> staged;
         staged.setName("BKP236X7/members2.tps");
         createOpen(staged);
         db::close(staged);
         db::releaseIdleConnections();
         EXPECT_EQ(db::swapIn({{"members2.tps", path("BKP236X7/members2.tps")}}), 0) << db::lastError().systemText;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(victim_);
    if (!c.dangling) {
      std::ofstream(victim_) << "the user's own profile\n";
      ::chmod(victim_.c_str(), 0640);
    }
    fs::create_symlink(victim_, path(c.planted));
    c.write();
    db::releaseIdleConnections();
    if (c.dangling) {
      EXPECT_FALSE(fs::exists(victim_)) << "made through the link";
    } else {
      EXPECT_EQ(victim(), "the user's own profile\n");
      EXPECT_EQ(victimMode(), 0640u);
    }
    fs::remove(path(c.planted));
  }
}

}  // namespace
}  // namespace qv::dbtest
