#include "VornKit/Design/VornAppKitLauncher.h"

#include <QApplication>
#include <QThread>

namespace vorn::VornAppKitLauncher {
namespace {

std::shared_ptr<VornAppDelegate>& keptDelegate() {
  static std::shared_ptr<VornAppDelegate> delegate;
  return delegate;
}

std::unique_ptr<VornAppMenuController>& keptController() {
  static std::unique_ptr<VornAppMenuController> controller;
  return controller;
}

}  // namespace

int run(std::shared_ptr<VornAppDelegate> delegate, VornAppMenuConfiguration configuration) {
  Q_ASSERT(qApp != nullptr && QThread::currentThread() == qApp->thread());
  keptDelegate() = std::move(delegate);
  VornAppDelegate& kept = *keptDelegate();
  keptController() = std::make_unique<VornAppMenuController>(kept.mainMenuBar(), std::move(configuration));
  kept.menusInstalled(*keptController());
  kept.applicationDidFinishLaunching();
  const int status = QApplication::exec();
  // The application has ended: a quit asked for again on the way out (the
  // last window closing) would end any loop the host still turns.
  QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
  kept.applicationWillTerminate();
  keptController().reset();
  keptDelegate().reset();
  QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
  return status;
}

VornAppDelegate* strongDelegate() { return keptDelegate().get(); }

VornAppMenuController* strongMenuController() { return keptController().get(); }

}  // namespace vorn::VornAppKitLauncher
