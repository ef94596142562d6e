// A temporary data folder per test for the data dictionary's tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/runtime_setup.h"
#include "runtime/db/file.h"

namespace qv::datatest {

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRuntimeHooks();
    char tmpl[] = "/tmp/qvdataXXXXXX";
    dir_ = mkdtemp(tmpl);
    db::setDataFolder(dir_);
    db::clearFaults();
  }
  void TearDown() override {
    db::clearFaults();
    db::releaseIdleConnections();
    db::setDataFolder("");
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

template <class F>
void createOpen(F& f) {
  ASSERT_EQ(db::create(f), 0) << db::lastError().text;
  ASSERT_EQ(db::open(f), 0) << db::lastError().text;
}

}  // namespace qv::datatest
