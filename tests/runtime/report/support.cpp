#include "support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>

namespace qv::report::test {

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!QGuiApplication::instance()) {
      static int argc = 1;
      static char name[] = "test_report";
      static char* argv[] = {name, nullptr};
      app_ = new QGuiApplication(argc, argv);
    }
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QGuiApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

std::string tempFolder() {
  auto base = std::filesystem::temp_directory_path() /
              ("qv_report_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  return base.string();
}

}  // namespace qv::report::test
