// The calculator is the station's or an installed one: never a program of
// the data folder, whatever its settings file, PATH or a link names.
#include "common/calculator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/datafolder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class CalculatorTest : public test::DataFolder {
 protected:
  void SetUp() override {
    DataFolder::SetUp();
    // The programs run in their data folder.
    old_ = fs::current_path();
    fs::current_path(dir_);
    for (const char* name : {"PATH", "XDG_CONFIG_HOME", "HOME"})
      if (const char* v = std::getenv(name))
        saved_.emplace_back(name, v);
      else
        saved_.emplace_back(name, std::nullopt);
    char tmpl[] = "/tmp/qvcalcXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    outside_ = tmpl;
    ran_ = outside_ + "/ran";
    // What the shared folder offers: its settings naming its own script,
    // and scripts named as the known calculators.
    put(dir_ + "/QVal.ini", "[Calculator]\r\nProgram=evil.sh\r\n");
    for (const char* name : {"evil.sh", "gnome-calculator", "xcalc"}) script(dir_ + "/" + name, "data folder");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    fs::current_path(old_);
    fs::remove_all(outside_);
    DataFolder::TearDown();
  }
  static void put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // A program that notes it ran.
  void script(const std::string& path, const std::string& who) {
    put(path, "#!/bin/sh\necho '" + who + "' >> '" + ran_ + "'\n");
    fs::permissions(path, fs::perms::owner_all);
  }
  void station(const std::string& program) {
    put(outside_ + "/config/quorvale/station.ini", "[Calculator]\nProgram=" + program + "\n");
    ::setenv("XDG_CONFIG_HOME", (outside_ + "/config").c_str(), 1);
  }
  bool ranWithin(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      if (fs::exists(ran_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  static std::string real(const std::string& p) { return fs::canonical(p).string(); }

  fs::path old_;
  std::string outside_, ran_;  // a folder outside the data folder, and a file in it
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The folder's settings file, a station file kept in the folder (a home
// folder that is the data folder) and PATH entries naming the folder or
// the working folder all lead nowhere: nothing of the folder is started.
TEST_F(CalculatorTest, NothingInTheDataFolderIsEverStarted) {
  put(dir_ + "/.config/quorvale/station.ini", "[Calculator]\nProgram=" + dir_ + "/evil.sh\n");
  ::setenv("HOME", dir_.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("PATH", (dir_ + ":.::" + dir_ + "/../" + fs::path(dir_).filename().string()).c_str(), 1);
  const std::string chosen = CalculatorProgram();
  EXPECT_EQ(chosen.rfind(real(dir_), 0), std::string::npos) << chosen;
  if (chosen.empty()) {  // else a calculator of this machine's own
    StartCalculator();
    EXPECT_FALSE(ranWithin(300));
  }

  // Named by the station, by its real path or through a link from
  // outside: still refused.
  for (const std::string& named : {dir_ + "/evil.sh", outside_ + "/link"}) {
    SCOPED_TRACE(named);
    fs::remove(outside_ + "/link");
    fs::create_symlink(dir_ + "/evil.sh", outside_ + "/link");
    station(named);
    EXPECT_EQ(CalculatorProgram(), "");
    StartCalculator();
    EXPECT_FALSE(ranWithin(300));
  }
}

TEST_F(CalculatorTest, TheStationsChoiceElseAnInstalledOne) {
  script(outside_ + "/bin/gnome-calculator", "installed");
  script(outside_ + "/mine/calc", "station");
  ::setenv("PATH", (dir_ + ":" + outside_ + "/bin").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (outside_ + "/none").c_str(), 1);
  EXPECT_EQ(CalculatorProgram(), real(outside_ + "/bin/gnome-calculator"));
  station(outside_ + "/mine/calc");
  EXPECT_EQ(CalculatorProgram(), real(outside_ + "/mine/calc"));
  StartCalculator();
  ASSERT_TRUE(ranWithin(5000));
  std::ifstream in(ran_);
  std::string who;
  std::getline(in, who);
  EXPECT_EQ(who, "station");
}

}  // namespace
}  // namespace qv
