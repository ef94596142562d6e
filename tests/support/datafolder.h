// A fresh data folder for one test, with the program's clock set.
//
// While it lives the record layer reads and writes its data files there and
// every "today" and "now" of the program reads testToday() and testNow();
// at its end the connections are released, the folder is removed with what
// the test left in it, and the clock reads the system's again.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/date.h"
#include "runtime/db/file.h"

namespace qv::test {

// What the set clock shows: Monday 15 March 2027, 10:30.
base::Date testToday();
base::Time testNow();

class TempDataFolder {
 public:
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  const std::string& path() const { return path_; }
  // The full name of a file in the folder.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

// A gtest fixture over a TempDataFolder (runtime hooks installed, so the
// record layer's waits and errors behave as in the program). dir_ is the
// folder.
class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::optional<TempDataFolder> folder_;
  std::string dir_;
};

// Creates and opens f.
template <class F>
void createOpen(F& f) {
  ASSERT_EQ(db::create(f), 0) << db::lastError().text;
  ASSERT_EQ(db::open(f), 0) << db::lastError().text;
}

}  // namespace qv::test
