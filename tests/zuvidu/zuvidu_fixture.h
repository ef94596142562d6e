// A fresh working folder per test, made current, with helpers to make data
// files of given sizes and to read a backup set back.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "runtime/base/ini.h"
#include "runtime/base/work_folder.h"
#include "runtime/db/file.h"
#include "zuvidu/bkpformat.h"
#include "zuvidu/files.h"
#include "zuvidu/zcomp.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu::testing {

// The base tests' working folder, plus what a backup test leaves: idle
// database connections on files in it, and folders a test made read-only.
class WorkFolder : public base::testing::WorkFolderTest {
 protected:
  // The station's settings (the drive table) in a folder of the test's own,
  // outside the data folder, as a user's configuration folder is.
  void SetUp() override {
    WorkFolderTest::SetUp();
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) config_ = x;
    ::setenv("XDG_CONFIG_HOME", (dir().string() + "-config").c_str(), 1);
  }
  void TearDown() override {
    if (config_)
      ::setenv("XDG_CONFIG_HOME", config_->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    std::error_code gone;
    std::filesystem::remove_all(dir().string() + "-config", gone);
    db::releaseIdleConnections();
    std::error_code ec;
    std::filesystem::permissions(dir(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto& e : std::filesystem::recursive_directory_iterator(dir(), ec))
      if (e.is_directory())
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    WorkFolderTest::TearDown();
  }
  // A data folder a scheduled run backs up: its configuration (set 4 next)
  // and two files, MEMBERS2.TPS of 70000 bytes and EXPORT.CSV of 300.
  static void makeScheduledFolder() {
    db::File<CFG> f;
    ASSERT_EQ(db::create(f), 0);
    ASSERT_EQ(db::open(f), 0);
    f.SYSID = 1;
    f.DRIVE = "1";
    f.SPARE11 = 4;
    ASSERT_EQ(db::add(f), 0);
    db::close(f);
    db::releaseIdleConnections();
    put("members2.tps", bytes(70000));
    put("export.csv", bytes(300));
  }
  // A key of the drive table ("E", "A.Removable").
  static void mapDrive(const std::string& key, const std::string& value) {
    std::filesystem::create_directories(std::filesystem::path(driveTableFile()).parent_path());
    base::writeIni(driveTableFile(), "drives", key, value);
  }

  // Bytes that compress somewhat, as data files do: runs of text and noise.
  static std::string bytes(std::size_t n, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = (i / 64) % 3 == 0 ? char(rng()) : char('A' + (i % 26));
    return s;
  }
  // Every file of a set, read through the set reader (and expanded when the
  // set carries its chunk file), by the name in its header.
  static std::map<std::string, std::string> readSet(SetReader::DiskSource disks, std::string* error = nullptr) {
    std::map<std::string, std::string> out;
    SetReader r(std::move(disks));
    BackupHeader h;
    if (!r.open()) {
      if (error) *error = r.errorText();
      return out;
    }
    while (r.next(h) && h.kind == RecordKind::FileHeader) {
      std::string data;
      r.readFile([&](const unsigned char* p, std::size_t n) {
        data.append(reinterpret_cast<const char*>(p), n);
        return true;
      });
      if (h.compressed()) {
        put("roundtrip.bkx", data);
        std::string msg;
        EXPECT_TRUE(expandBkx("roundtrip.bkx", "roundtrip.out", &msg)) << msg;
        data = get("roundtrip.out");
      }
      out[h.FNAME] = data;
    }
    if (error) *error = r.errorText();
    return out;
  }
  // Every record of a file of the utility, in its file's order.
  template <class R>
  static std::vector<R> records() {
    std::vector<R> out;
    db::File<R> f;
    if (db::open(f) != 0) return out;
    db::set(f);
    while (db::next(f) == 0) out.push_back(f);
    db::close(f);
    return out;
  }
  static SetReader::DiskSource folderDisks(std::string folder) {
    return [folder](int disk) {
      std::string p = folder + "/" + std::to_string(disk) + ".BKP";
      return std::filesystem::exists(p) ? p : std::string();
    };
  }

 private:
  std::optional<std::string> config_;
};

}  // namespace qv::zuvidu::testing
