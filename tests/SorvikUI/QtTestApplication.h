#pragma once
// The one QApplication of the SorvikUI test process. Views render offscreen,
// so no display server is needed.

#include "SorvikApp/Support/UtilityPriority.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace sorvik::testing {

// Waits for the work a test left on the worker pools: a job still running
// at the end of the process would run into Qt's destruction.
class BackgroundWorkFinisher : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override { finishBackgroundWork(); }
};

inline QApplication& qtApplication() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "SorvikUITests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new BackgroundWorkFinisher);
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace sorvik::testing
