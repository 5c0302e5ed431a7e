#pragma once
// The one QApplication of a test process. Views render offscreen: no display
// server is needed.

#include <QApplication>

#include <cstdlib>

namespace vorn::uitest {

inline QApplication& offscreenApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    return *existing;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "VornKitUITests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace vorn::uitest
