// sorvik-junk-protection-screenshot OUTDIR: starts the application's objects
// as the application does (in the home the caller prepared), opens the
// System Junk module, presses its "Scan Junk" button as a user does, and
// saves the window when the scan's list shows (workspace-systemjunk-en.png)
// and in Turkish (workspace-systemjunk-tr.png); then the Protection
// module after its "Run Security Scan" (workspace-protection-en.png), its
// other two modes (workspace-protection-extensions-en.png,
// workspace-protection-privacy-en.png) and a scan in Turkish
// (workspace-protection-tr.png); last, in English, the keys a user presses
// open System & AI Junk again (Ctrl+2), walk the window's controls into its
// list (Tab), down to its first item (Down) and along the row to its Add to
// Ignore List (Right), which the window shows with the keyboard's focus ring
// (workspace-keyboard-focus.png). Each picture waits for what it shows
// (ScreenPictures.h) and is the window with the desktop's frame, grabbed
// from the screen. Run under Xvfb with a window manager by
// scripts/junk-protection-screenshots, with a private, generated home:
// nothing is moved or deleted.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Junk/SystemJunkView.h"
#include "SorvikApp/Views/Junk/SystemJunkItemList.h"
#include "SorvikApp/Views/Protection/ProtectionAndPrivacyView.h"
#include "SorvikUI/support/ScreenPictures.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A key pressed and released on the window that has the keys, by the way
// the platform's keys come in (its shortcuts first, then the focus widget).
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  if (QWindow* window = QGuiApplication::focusWindow()) {
    QTest::keyClick(window, key, modifiers);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorvik-junk-protection-screenshot OUTDIR\n");
    return 2;
  }
  vorn::setApplicationName("Sorvik");
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  const QDir output(QFile::decodeName(argv[1]));
  sorvik::ApplicationShell::applyDarkStyle();
  auto app = std::make_unique<sorvik::WorkspaceApplication>();
  sorvik::MainWindow& window = app->shell().mainWindow();
  sorvik::MainWorkspaceView& content = app->content();
  sorvik::CleanWorkspaceViewModel& viewModel = app->viewModel();
  window.show();

  int status = 0;
  // The window with its frame, as the screen shows it.
  const auto save = [&](const char* name) {
    const QString path = output.filePath(QString::fromLatin1(name));
    if (!sorvik::pictures::grabFramed(window).save(path)) {
      std::fprintf(stderr, "sorvik-junk-protection-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };
  const auto junkPanel = [&] { return qobject_cast<sorvik::SystemJunkView*>(content.panel()); };
  const auto protectionPanel = [&] { return qobject_cast<sorvik::ProtectionAndPrivacyView*>(content.panel()); };
  const auto speaks = [&](vorn::VornLanguage language) { return sorvik::pictures::speaks(content, language); };
  const auto junkScanned = [&] {
    return junkPanel() != nullptr && viewModel.systemJunkReport.get().has_value() &&
           !viewModel.isScanningSystemJunk.get();
  };
  const auto protectionScanned = [&] {
    return protectionPanel() != nullptr && viewModel.protectionReport.get() != nullptr &&
           !viewModel.isScanningProtection.get();
  };
  const auto showMode = [&](sorvik::ProtectionSubMode mode) {
    if (sorvik::ProtectionAndPrivacyView* panel = protectionPanel()) {
      panel->modeButton(mode)->click();
    }
  };
  const auto showsMode = [&](sorvik::ProtectionSubMode mode) {
    return [&, mode] { return protectionScanned() && viewModel.protectionSubMode.get() == mode; };
  };
  const auto english = vorn::VornLanguage::en;
  const auto turkish = vorn::VornLanguage::tr;
  const auto switchTo = [&](vorn::VornLanguage language) { sorvik::pictures::switchLanguage(viewModel, language); };
  const void* englishReport = nullptr;
  // The row control the keyboard picture rings: "Add “<the row's item>” to
  // Ignore List".
  const auto isIgnore = [](const QString& name) {
    return name.startsWith(QStringLiteral("Add “")) && name.endsWith(QStringLiteral("” to Ignore List"));
  };
  const auto junkList = [&]() -> sorvik::SystemJunkItemListView* {
    sorvik::SystemJunkView* panel = junkPanel();
    return panel != nullptr ? panel->itemList() : nullptr;
  };
  const auto focusedControl = [&] {
    sorvik::SystemJunkItemListView* list = junkList();
    if (list == nullptr || QApplication::focusWidget() != list) {
      return QString();
    }
    const sorvik::SystemJunkRowDelegate& rows = list->rowDelegate();
    return rows.targetName(list->currentIndex(), rows.focusedTarget());
  };

  using sorvik::pictures::Step;
  auto steps = std::make_shared<const std::vector<Step>>(std::vector<Step>{
      // The desktop's frame around the window, and the window laid out for it.
      {[] {}, [&] { return sorvik::pictures::framedByDesktop(window) && !viewModel.volumes.get().empty(); }},
      {[&] { viewModel.selectedTab.set(sorvik::CleanModuleTab::systemJunk); }, [&] { return junkPanel() != nullptr; }},
      {[&] { junkPanel()->scanButton()->click(); }, junkScanned},
      {[&] {
         save("workspace-systemjunk-en.png");
         switchTo(turkish);
       },
       [&] { return junkScanned() && speaks(turkish); }},
      {[&] {
         save("workspace-systemjunk-tr.png");
         switchTo(english);
         viewModel.selectedTab.set(sorvik::CleanModuleTab::protection);
       },
       [&] { return protectionPanel() != nullptr && speaks(english); }},
      {[&] { protectionPanel()->scanButton()->click(); }, protectionScanned},
      {[&] {
         save("workspace-protection-en.png");
         showMode(sorvik::ProtectionSubMode::browserExtensions);
       },
       showsMode(sorvik::ProtectionSubMode::browserExtensions)},
      {[&] {
         save("workspace-protection-extensions-en.png");
         showMode(sorvik::ProtectionSubMode::privacyTraces);
       },
       showsMode(sorvik::ProtectionSubMode::privacyTraces)},
      // The engine writes its findings in the language of the scan: the
      // Turkish picture comes from a scan in Turkish.
      {[&] {
         save("workspace-protection-privacy-en.png");
         switchTo(turkish);
         showMode(sorvik::ProtectionSubMode::threatsAndPosture);
         englishReport = viewModel.protectionReport.get().get();
         protectionPanel()->scanButton()->click();
       },
       [&] {
         return protectionScanned() && viewModel.protectionReport.get().get() != englishReport && speaks(turkish);
       }},
      {[&] {
         save("workspace-protection-tr.png");
         switchTo(english);
         window.activateWindow();
       },
       [&] { return speaks(english) && window.isActiveWindow() && QGuiApplication::focusWindow() != nullptr; }},
      // The keys from here on, as a user presses them: the module by its
      // shortcut, Tab through the window's controls until its list has the
      // keys, Down from the list's first row (a card's header, which holds
      // no control) to the first item, whose row holds the ring, and Right
      // onto its controls and along them.
      {[&] { press(Qt::Key_2, Qt::ControlModifier); }, junkScanned},
      {[&] {
         for (int step = 0; step < 100 && QApplication::focusWidget() != junkList(); ++step) {
           press(Qt::Key_Tab);
         }
         press(Qt::Key_Down);
         for (int step = 0; step < 6 && !isIgnore(focusedControl()); ++step) {
           press(Qt::Key_Right);
         }
       },
       [&] { return junkScanned() && isIgnore(focusedControl()); }},
      {[&] { save("workspace-keyboard-focus.png"); }, [] { return true; }},
  });
  sorvik::pictures::runSteps(
      steps, [] { QApplication::quit(); },
      [&](size_t step) {
        std::fprintf(stderr, "sorvik-junk-protection-screenshot: step %zu did not come in time\n", step);
        status = 1;
        QApplication::quit();
      });
  QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
