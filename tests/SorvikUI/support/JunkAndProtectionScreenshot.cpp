// sorvik-junk-protection-screenshot OUTDIR: starts the application's objects
// as the application does (in the home the caller prepared), opens the
// System Junk module, presses its "Scan Junk" button as a user does, and
// saves the window when the scan's list shows (workspace-systemjunk-en.png)
// and in Turkish (workspace-systemjunk-tr.png); then the Protection
// module after its "Run Security Scan" (workspace-protection-en.png), its
// other two modes (workspace-protection-extensions-en.png,
// workspace-protection-privacy-en.png) and a scan in Turkish
// (workspace-protection-tr.png). Run under Xvfb by
// scripts/junk-protection-screenshots, with a private, generated home:
// nothing is moved or deleted.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/MainWorkspaceView.h"
#include "SorvikApp/Views/ProtectionAndPrivacyView.h"
#include "SorvikApp/Views/SystemJunkView.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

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
  const auto save = [&](const char* name) {
    const QString path = output.filePath(QString::fromLatin1(name));
    if (!window.grab().save(path)) {
      std::fprintf(stderr, "sorvik-junk-protection-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };

  // The steps, each run once its condition holds (polled every 20 ms).
  struct Step {
    std::function<bool()> ready;
    std::function<void()> run;
  };
  const auto settled = std::make_shared<QElapsedTimer>();
  settled->start();
  const auto after = [settled](int ms) { return [settled, ms] { return settled->elapsed() > ms; }; };
  const auto english = vorn::VornLanguage::en;
  const auto turkish = vorn::VornLanguage::tr;
  const void* englishReport = nullptr;
  std::vector<Step> steps = {
      {after(800), [&] { viewModel.selectedTab.set(sorvik::CleanModuleTab::systemJunk); }},
      {after(400),
       [&] {
         auto* panel = content.findChild<sorvik::SystemJunkView*>();
         if (panel != nullptr) {
           panel->scanButton()->click();
         }
       }},
      {[&] { return viewModel.systemJunkReport.get().has_value() && !viewModel.isScanningSystemJunk.get(); }, [] {}},
      {after(500), [&] { save("workspace-systemjunk-en.png"); viewModel.language.set(turkish); }},
      {after(500), [&] { save("workspace-systemjunk-tr.png"); viewModel.language.set(english); }},
      {after(300), [&] { viewModel.selectedTab.set(sorvik::CleanModuleTab::protection); }},
      {after(400),
       [&] {
         auto* panel = content.findChild<sorvik::ProtectionAndPrivacyView*>();
         if (panel != nullptr) {
           panel->scanButton()->click();
         }
       }},
      {[&] { return viewModel.protectionReport.get() != nullptr && !viewModel.isScanningProtection.get(); }, [] {}},
      {after(500),
       [&] {
         save("workspace-protection-en.png");
         auto* panel = content.findChild<sorvik::ProtectionAndPrivacyView*>();
         panel->modeButton(sorvik::ProtectionSubMode::browserExtensions)->click();
       }},
      {after(500),
       [&] {
         save("workspace-protection-extensions-en.png");
         auto* panel = content.findChild<sorvik::ProtectionAndPrivacyView*>();
         panel->modeButton(sorvik::ProtectionSubMode::privacyTraces)->click();
       }},
      {after(500),
       [&] {
         save("workspace-protection-privacy-en.png");
         // The engine writes its findings in the language of the scan: the
         // Turkish picture comes from a scan in Turkish.
         viewModel.language.set(turkish);
         auto* panel = content.findChild<sorvik::ProtectionAndPrivacyView*>();
         panel->modeButton(sorvik::ProtectionSubMode::threatsAndPosture)->click();
         englishReport = viewModel.protectionReport.get().get();
         panel->scanButton()->click();
       }},
      {[&] {
         return viewModel.protectionReport.get().get() != englishReport && !viewModel.isScanningProtection.get();
       },
       [] {}},
      {after(500), [&] { save("workspace-protection-tr.png"); }},
  };

  size_t next = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (next == steps.size()) {
      QApplication::quit();
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "sorvik-junk-protection-screenshot: step %zu did not come in time\n", next);
      status = 1;
      QApplication::quit();
      return;
    }
    if (steps[next].ready()) {
      steps[next].run();
      ++next;
      settled->restart();
    }
  });
  poll.start(20);
  QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
