// Another account that can write the data folder puts links at the names
// the backup utility is known to make there: the compressed backup's chunk
// file and the restore's staging folder. Nothing is written through them.
#include <filesystem>

#include "restoring.h"

namespace qv::zuvidu::testing {
namespace {

namespace fs = std::filesystem;

class PlantedLinks : public Restoring {};

TEST_F(PlantedLinks, AChunkFileOrStagingFolderNameTakenByALinkIsNeverWrittenThrough) {
  const fs::path home = dir().string() + "-home";
  fs::create_directories(home);
  put((home / ".profile").string(), "the user's own profile\n");
  fs::create_symlink(home / ".profile", "MEMBERS2.BKX");
  fs::create_symlink(home, "BKP236X7");
  const Files files = originals();
  putAll(files);
  start();
  backup(true);
  EXPECT_EQ(get((home / ".profile").string()), "the user's own profile\n");
  putAll({{"MEMBERS2.TPS", bytes(9000, 9)}});
  restore("E");
  done();
  EXPECT_EQ(getAll(files), digest(files));
  std::vector<std::string> there;
  for (const auto& e : fs::directory_iterator(home)) there.push_back(e.path().filename().string());
  EXPECT_EQ(there, std::vector<std::string>{".profile"});
  EXPECT_EQ(get((home / ".profile").string()), "the user's own profile\n");
  fs::remove_all(home);
}

}  // namespace
}  // namespace qv::zuvidu::testing
