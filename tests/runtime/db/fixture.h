// A temporary data folder per test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/db/file.h"

namespace qv::dbtest {

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A memory-backed folder where there is one: the files sync every commit.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/qvdbXXXXXX";
    dir_ = mkdtemp(tmpl.data());
    db::setDataFolder(dir_);
    db::clearFaults();
  }
  void TearDown() override {
    db::releaseIdleConnections();
    db::setDataFolder("");
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

// Creates and opens f.
template <class F>
void createOpen(F& f, int mode = db::SharedReadWrite) {
  ASSERT_EQ(db::create(f), 0) << db::lastError().text;
  ASSERT_EQ(db::open(f, mode), 0) << db::lastError().text;
}

}  // namespace qv::dbtest
