// A desktop over a fresh data folder with the program's settings file in
// it, the globals at their start values and a fixed clock.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "common/common_fixture.h"
#include "common/globals.h"
#include "common/opendatafile.h"
#include "data/control.h"
#include "data/reference.h"
#include "data/use.h"
#include "runtime/base/date.h"
#include "runtime/base/ini.h"
#include "runtime/db/file.h"
#include "runtime/fiber/thread.h"

namespace qv::settingstest {

class SettingsTest : public commontest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    ini = dir_ + "/tessmere.ini";
    GLO.UserIniFile = ini;
    GLO.UserID = "Password Off";
    base::Clock::set(base::makeDate(3, 1, 2024), base::makeTime(9, 30));
    db::clear(defaults());
    // A fresh folder: DEFAULTS with its delivered record, an empty LOG.
    run([] {
      fiber::Thread& t = fiber::currentThread();
      OpenDataFile(defaults(), true);
      db::close(defaults());
      OpenDataFile(use<LOG>(t), true);
      db::close(use<LOG>(t));
    });
  }
  void TearDown() override {
    base::Clock::reset();
    DataFolderTest::TearDown();
    resetGlobals();
  }

  void addTypes(std::initializer_list<const char*> names) {
    std::vector<std::string> list(names.begin(), names.end());
    run([list] {
      auto& TYP = use<MTypes>(fiber::currentThread());
      OpenDataFile(TYP, true);
      for (const std::string& name : list) {
        db::clear(TYP);
        TYP.MemberType = name;
        ASSERT_EQ(db::add(TYP), 0);
      }
      db::close(TYP);
    });
  }

  void addUser(const char* name) {
    run([name] {
      auto& USE = use<Receipts>(fiber::currentThread());
      OpenDataFile(USE, true);
      db::clear(USE);
      USE.UserName = name;
      USE.G_SECLEVEL = 1;
      ASSERT_EQ(db::add(USE), 0);
      db::close(USE);
    });
  }

  // The defaults record as another station reads it from the file.
  DEFAULTS onDisk() {
    db::File<DEFAULTS> other;
    EXPECT_EQ(db::open(other), 0);
    db::set(other);
    EXPECT_EQ(db::next(other), 0);
    DEFAULTS r = other;
    db::close(other);
    return r;
  }

  std::vector<std::string> logEntries() {
    db::File<LOG> log;
    std::vector<std::string> entries;
    if (db::open(log) != 0) return entries;
    db::set(log);
    while (db::next(log) == 0) entries.push_back(log.WARNINGSTRG.str() + "|" + log.CLOSEOK.str());
    db::close(log);
    return entries;
  }

  std::string ini;
};

}  // namespace qv::settingstest
