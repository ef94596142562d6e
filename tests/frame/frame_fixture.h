// The frame under the headless driver, in a data folder of its own that is
// also the working folder (the settings files live there).
#pragma once
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/common_fixture.h"
#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/placement.h"
#include "data/control.h"
#include "data/use.h"
#include "frame/frame.h"
#include "frame/frameparts.h"
#include "runtime/base/date.h"
#include "runtime/base/ini.h"
#include "runtime/fiber/scheduler.h"

namespace qv::frametest {

class FrameTest : public commontest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // The one DEFAULTS instance outlives a test (and the frame of the last
    // test lets it go only when its driver ends).
    if (defaults().isOpen()) db::close(defaults());
    defaults().useCount = 0;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    resetGlobals();
    registerFrame();
    // The defaults window's load: the one record into the shared buffer.
    fiber::registerProcedure("Win_Preferences", [this](fiber::Thread& t) {
      if (t.CallRequest == 0) {
        auto& CTRL = defaults();
        db::set(CTRL);
        db::next(CTRL);
      } else {
        ++defaultsWindowRuns;
      }
    });
    SetUtilityExit([this](const std::string& program) {
      exitedFor = program;
      throw commontest::Halted{program};
    });
    InstallWindowPlacement(driver_.desktop(), std::string(kPlacementIniFile));
    base::Clock::set(base::makeDate(3, 1, 2024), base::makeTime(9, 30));
  }
  void TearDown() override {
    // A frame still running holds DEFAULTS and lets it go when the driver
    // unwinds it, after this: closing it here as well would leave the count
    // below nought for the next test of the process.
    SetUtilityExit(nullptr);
    for (const char* p : registered_) fiber::unregisterProcedure(p);
    fiber::unregisterProcedure("Win_Preferences");
    base::Clock::reset();
    std::filesystem::current_path(old_);
    DataFolderTest::TearDown();
  }

  // A double for a procedure of another subsystem.
  void fake(const char* name, fiber::Procedure p) {
    fiber::registerProcedure(name, std::move(p));
    registered_.push_back(name);
  }

  // Changes the defaults record as Program Defaults would have saved it.
  void editDefaults(std::function<void(DEFAULTS&)> change) {
    run([&] {
      auto& CTRL = defaults();
      UseDataFile(CTRL);
      db::set(CTRL);
      ASSERT_EQ(db::next(CTRL), 0);
      change(CTRL);
      int rc = db::put(CTRL);
      ASSERT_EQ(rc, 0) << db::lastError().file << " " << db::lastError().text << " mode " << CTRL.mode() << " uc " << CTRL.useCount;
      ReleaseDataFile(CTRL);
    });
  }

  // Starts the frame and lets the splash go: the frame then waits in its
  // window, or in the first question of its start.
  void start() {
    driver_.start("Main");
    if (driver_.find("Win_Splash")) {
      driver_.window("Win_Splash");
      driver_.press("?Region1");  // a click closes it at once
    }
  }
  ui::Window& frame() { return driver_.window("Main"); }
  bool enabled(const char* id) { return frame()[id].enabled(); }
  void press(const char* id) {
    driver_.window("Main");
    driver_.press(id);
  }

  std::vector<LOG> logRecords() {
    std::vector<LOG> out;
    run([&] {
      auto& L = use<LOG>(fiber::currentThread());
      if (db::open(L) != 0) return;
      db::set(L);
      while (db::next(L) == 0) out.push_back(L.buffer());
      db::close(L);
    });
    return out;
  }
  std::string ini(const char* section, const char* key) { return base::readIni("tessmere.ini", section, key); }

  int defaultsWindowRuns = 0;
  std::string exitedFor;

 private:
  std::filesystem::path old_;
  std::vector<const char*> registered_;
};

}  // namespace qv::frametest
