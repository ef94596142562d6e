// The one QApplication of a test program that shows windows with the Qt
// backend: on the offscreen platform unless the environment names another.
// The program links the Qt backend.
#pragma once
#include <QApplication>

namespace qv::test {

inline QApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *a;
}

}  // namespace qv::test
