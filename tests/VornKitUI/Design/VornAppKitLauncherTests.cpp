#include "VornKit/Design/VornAppKitLauncher.h"

#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace {

// A delegate that owns its window and notes what it was told, and what the
// launcher kept at that moment.
class RecordingDelegate : public VornAppDelegate {
 public:
  explicit RecordingDelegate(std::vector<std::string>& journal) : journal_(journal) {}
  QMenuBar& mainMenuBar() override {
    journal_.push_back("mainMenuBar");
    return *window.menuBar();
  }
  void menusInstalled(VornAppMenuController& controller) override {
    journal_.push_back(std::string("menusInstalled") +
                       (&controller == VornAppKitLauncher::strongMenuController() ? " (kept)" : ""));
  }
  void applicationDidFinishLaunching() override {
    journal_.push_back(std::string("didFinishLaunching") + (VornAppKitLauncher::strongDelegate() == this ? " (kept)" : ""));
    window.show();
    // The user quits from the application menu once the loop runs.
    QTimer::singleShot(0, [this] {
      std::vector<std::string> titles;
      for (QAction* top : window.menuBar()->actions()) {
        titles.push_back(top->menu()->objectName().toStdString());
      }
      journal_.push_back("menus: " + titles.front() + " … " + titles.back() + " of " + std::to_string(titles.size()));
      VornAppKitLauncher::strongMenuController()->action("app.quit")->trigger();
    });
  }
  void applicationWillTerminate() override {
    journal_.push_back(std::string("willTerminate") +
                       (VornAppKitLauncher::strongMenuController() != nullptr ? " (menus kept)" : ""));
  }

  QMainWindow window;

 private:
  std::vector<std::string>& journal_;
};

// The launcher installs the standard menus into the delegate's menu bar,
// keeps the delegate and the controller while the loop runs (the menus'
// actions call into both), runs the loop until Quit, and lets both go
// afterwards.
TEST(VornAppKitLauncherTest, InstallsTheMenusKeepsTheirOwnersAndRunsTheLoop) {
  uitest::offscreenApplication();
  std::vector<std::string> journal;
  auto delegate = std::make_shared<RecordingDelegate>(journal);
  const std::weak_ptr<RecordingDelegate> watched = delegate;
  VornAppMenuConfiguration configuration;
  configuration.appName = "Demo";
  configuration.language = [] { return VornLanguage(VornLanguage::en); };
  configuration.standardHandler = [](std::string_view selector) {
    if (selector == "terminate:") {
      QCoreApplication::exit(7);
    }
  };
  EXPECT_EQ(VornAppKitLauncher::strongDelegate(), nullptr);

  const int status = VornAppKitLauncher::run(std::move(delegate), std::move(configuration));

  EXPECT_EQ(status, 7) << "the loop ran until Quit";
  EXPECT_EQ(journal, (std::vector<std::string>{"mainMenuBar", "menusInstalled (kept)", "didFinishLaunching (kept)",
                                               "menus: app … window of 3", "willTerminate (menus kept)"}));
  EXPECT_TRUE(watched.expired()) << "the delegate is let go with the loop";
  EXPECT_EQ(VornAppKitLauncher::strongDelegate(), nullptr);
  EXPECT_EQ(VornAppKitLauncher::strongMenuController(), nullptr);

  // The window closing on the way out asked to quit again: that is dropped,
  // and a loop turned afterwards runs until it is ended.
  QEventLoop after;
  bool ranUntilEnded = false;
  QTimer::singleShot(0, &after, [&] {
    ranUntilEnded = true;
    after.exit(3);
  });
  EXPECT_EQ(after.exec(), 3);
  EXPECT_TRUE(ranUntilEnded);
}

}  // namespace
}  // namespace vorn
