/*
 * Gives a test its own data folder and a fixed clock, and undoes both afterwards. DataFolder keeps
 * the folder in an optional, so SetUp and TearDown decide when it exists.
 */
#include "support/datafolder.h"

#include <cstdlib>
#include <filesystem>

#include "common/runtime_setup.h"

namespace qv::test {

base::Date testToday() { return base::makeDate(3, 15, 2027); }
base::Time testNow() { return base::makeTime(10, 30); }

TempDataFolder::TempDataFolder() {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/qvdataXXXXXX";
  if (::mkdtemp(tmpl) == nullptr) throw std::filesystem::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
  path_ = tmpl;
  db::setDataFolder(path_);
  db::clearFaults();
  base::Clock::set(testToday(), testNow());
}

TempDataFolder::~TempDataFolder() {
  db::clearFaults();
  db::releaseIdleConnections();
  db::setDataFolder("");
  base::Clock::reset();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDataFolder::file(std::string_view name) const { return path_ + "/" + std::string(name); }

void DataFolder::SetUp() {
  InstallRuntimeHooks();
  folder_.emplace();
  dir_ = folder_->path();
}

void DataFolder::TearDown() { folder_.reset(); }

}  // namespace qv::test
