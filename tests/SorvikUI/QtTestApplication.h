#pragma once
// The one QApplication of the SorvikUI test process. Views render offscreen,
// so no display server is needed.

#include <QApplication>

#include <cstdlib>

namespace sorvik::testing {

inline QApplication& qtApplication() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "SorvikUITests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace sorvik::testing
