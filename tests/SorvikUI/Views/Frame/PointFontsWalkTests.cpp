// No view of the application draws text in points: the window's frame, the
// panel of every module, every sheet, both Trash confirmations, the tray's
// panel, the preview window, the AI settings and feedback windows and the
// credits wallet's popup, in English and Turkish. A failure lists each
// widget that draws in points.

#include "SorvikApp/App/AIAndFeedbackWindows.h"
#include "SorvikApp/App/CreditsAccountMenu.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/SpaceKeyPreviewFilter.h"
#include "SorvikApp/App/TrayIcon.h"
#include "SorvikApp/Support/PreviewWindow.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikUI/App/FakeWorkspace.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheet.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIUnifiedSettingsCard.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopover.h"
#include "VornKitCloud/LoopbackTestServer.h"
#include "VornKitUI/UI/VornAIAndCreditsViews/AISettingsDoubles.h"
#include "VornKitUI/support/FeedbackAddressScope.h"
#include "VornKitUI/support/PointSizedWidgets.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using sorvik::testing::WorkspaceTestBed;
using vorn::uitest::pointSizedWidgets;

std::string listed(const std::vector<std::string>& found) {
  std::ostringstream lines;
  for (const std::string& line : found) {
    lines << "  " << line << "\n";
  }
  return lines.str();
}

class PointFontsWalkTest : public ::testing::Test {
 protected:
  PointFontsWalkTest() {
    viewModel = bed.makeViewModel();
    bed.finishWork();
  }
  ~PointFontsWalkTest() override {
    window.reset();
    bed.finishWork();
    viewModel->language.set(vorn::VornLanguage::en);
    vorn::VornLanguage::setFollowSystem();
  }

  MainWorkspaceView& open() {
    window = std::make_unique<MainWorkspaceView>(*viewModel);
    window->resize(1320, 840);
    window->show();
    settle();
    return *window;
  }

  static void settle() {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents();
    }
    QTest::qWait(20);
    QCoreApplication::processEvents();
  }

  // A scanned folder with a duplicate pair, so that the panels show their
  // lists and actions, not only their empty states.
  void scanFixtureFolder() {
    const fs::path folder = bed.folder.makeFolder("Walked");
    for (const char* name : {"a/report.pdf", "b/report.pdf", "c/notes.txt"}) {
      fs::create_directories((folder / name).parent_path());
      std::ofstream(folder / name) << (std::string(name).ends_with("report.pdf") ? std::string(4096, 'r') : name);
    }
    viewModel->selectedFolderURL.set(folder.native());
    bed.finishWork();
    bed.finishWork();
    settle();
  }

  QApplication& application = sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<MainWorkspaceView> window;
};

TEST_F(PointFontsWalkTest, TheWindowEveryPanelAndEverySheetDrawInPixels) {
  MainWorkspaceView& view = open();
  scanFixtureFolder();
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    SCOPED_TRACE(std::string(language.rawValue()));
    viewModel->language.set(language);
    settle();
    for (const CleanModuleTab tab : allCleanModuleTabs()) {
      QTest::mouseClick(view.sidebar().tabButton(tab), Qt::LeftButton);
      settle();
      ASSERT_EQ(view.panelTab(), tab);
      const std::vector<std::string> found = pointSizedWidgets(view);
      EXPECT_TRUE(found.empty()) << "the window with the panel of "
                                 << view.sidebar().tabButton(tab)->title().toStdString() << ":\n"
                                 << listed(found);
    }
  }
  const struct {
    WorkspaceSheet sheet;
    const char* name;
    Published<bool>& flag;
  } sheets[] = {
      {WorkspaceSheet::clusterPlanner, "cluster planner", viewModel->showClusterPlannerSheet},
      {WorkspaceSheet::versionLogs, "version history and logs", viewModel->showVersionLogsSheet},
      {WorkspaceSheet::settings, "preferences", viewModel->showSettingsSheet},
  };
  for (const auto& row : sheets) {
    row.flag.set(true);
    settle();
    QDialog* sheet = view.sheet(row.sheet);
    ASSERT_NE(sheet, nullptr) << row.name;
    const std::vector<std::string> found = pointSizedWidgets(*sheet);
    EXPECT_TRUE(found.empty()) << "the " << row.name << " sheet:\n" << listed(found);
    row.flag.set(false);
    settle();
  }
}

TEST_F(PointFontsWalkTest, BothTrashConfirmationsDrawInPixels) {
  MainWorkspaceView& view = open();
  const fs::path file = bed.home() / "Scratch/a.bin";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "a";
  viewModel->requestTrash({file.native()}, 1, "Scratch");
  bed.awaitTrashRequest(*viewModel);
  settle();
  ASSERT_TRUE(view.trashDialog().isVisible());
  std::vector<std::string> found = pointSizedWidgets(view.trashDialog());
  EXPECT_TRUE(found.empty()) << listed(found);
  QTest::mouseClick(view.trashDialog().cancelButton(), Qt::LeftButton);
  settle();

  // (It asks once the Trash is measured.)
  viewModel->requestEmptyTrash();
  bed.finishWork();
  settle();
  ASSERT_TRUE(view.emptyTrashDialog().isVisible());
  found = pointSizedWidgets(view.emptyTrashDialog());
  EXPECT_TRUE(found.empty()) << listed(found);
  QTest::mouseClick(view.emptyTrashDialog().cancelButton(), Qt::LeftButton);
  settle();
}

// The tray's panel with everything it can show: a volume, an alert and the
// lifetime figure.
TEST(PointFontsWalkShellTest, TheTrayPanelDrawsInPixels) {
  sorvik::testing::qtApplication();
  sorvik::testing::FakeWorkspace workspace;
  workspace.monitor.trashedAppName = "Pixel Forge";
  workspace.monitor.trashedAppLeftoverBytes = 1'260'000;
  workspace.monitor.totalReclaimedBytes = 4'000'000;
  workspace.monitor.volumes = {VolumeTelemetry("root", "/", 100LL << 30, 50LL << 30, 0, true, true)};
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    SCOPED_TRACE(std::string(language.rawValue()));
    workspace.lang = language;
    TrayIcon tray(workspace, [] {});
    tray.showPopup(QPoint(100, 100));
    const std::vector<std::string> found = pointSizedWidgets(tray.popup());
    EXPECT_TRUE(found.empty()) << listed(found);
    tray.popup().close();
  }
}

// The preview window with a text file (its view and its note) and with a
// file it can only name.
TEST(PointFontsWalkShellTest, ThePreviewWindowDrawsInPixels) {
  sorvik::testing::qtApplication();
  sorvik::testing::TemporaryFolder folder;
  const std::string notes = folder.writeFile("notes.txt", std::string(2'000'000, 'n')).string();
  const std::string archive = folder.writeFile("backup.bin", std::string("\x00\x01\x02\x03", 4)).string();
  PreviewWindow window;
  for (const std::string& path : {notes, archive}) {
    SCOPED_TRACE(path);
    window.showFile(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isLoading(); }, 20'000));
    const std::vector<std::string> found = pointSizedWidgets(window);
    EXPECT_TRUE(found.empty()) << listed(found);
  }
}

// The windows the menus open over the main window, as the application opens
// them: the AI settings with each provider (signed out, then signed in with
// a budget of this application), the feedback composer (fresh, with its
// error row, with a pasted screenshot, then its receipt from a server on
// 127.0.0.1) and the credits wallet's popup (signed out, then signed in).
// Nothing of them reaches another host or a keychain.
TEST(PointFontsWalkShellTest, TheAISettingsTheFeedbackWindowAndTheWalletPopupDrawInPixels) {
  sorvik::testing::qtApplication();
  const sorvik::testing::ScopedEnvironment noKeychain("DBUS_SESSION_BUS_ADDRESS",
                                                      "unix:path=/nonexistent/sorvik-test-bus");
  sorvik::testing::FakeGateway feedbackServer;
  feedbackServer.on("POST /api/v1/feedback",
                    sorvik::testing::HttpAnswer{200, R"({"reference_code":"VORN-FB-7","attachments_count":1})", {}});
  const vorn::uitest::FeedbackAddressScope feedbackAddress;
  const sorvik::testing::ScopedEnvironment toFeedbackServer(vorn::VornFeedbackService::baseURLEnvironmentVariable,
                                                            feedbackServer.baseURL());
  vorn::aiSettingsTest::InstalledStores installed;
  sorvik::testing::FakeWorkspace workspace;
  SpaceKeyPreviewFilter filter;
  MainWindow window(workspace, &workspace, filter);
  window.setCentralWidget(new QWidget);
  window.show();
  CreditsAccountMenu& account = window.accountMenu();
  AIAndFeedbackWindows windows([&workspace] { return workspace.language(); }, &window);
  // Queued redraws run, and a closed window is gone before the next opens.
  const auto settle = [] {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  };
  const auto signIn = [&installed] {
    vorn::VornCreditAccountProfile profile;
    profile.availableMicros = 12'345'678;
    profile.heldMicros = 2'500;
    profile.email = "ada@example.com";
    vorn::VornAppBudgetStatus budget;
    budget.app = installed.stores.credits->currentAppName();
    budget.dailyLimitCredits = 10;
    budget.spentTodayCredits = 2.5;
    profile.currentAppBudget = budget;
    installed.stores.signIn(profile);
  };
  const auto walk = [](QWidget& root, const std::string& name) {
    const std::vector<std::string> found = pointSizedWidgets(root);
    EXPECT_TRUE(found.empty()) << name << ":\n" << listed(found);
  };
  for (const bool signedIn : {false, true}) {
    if (signedIn) {
      signIn();
    }
    for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
      SCOPED_TRACE(std::string(language.rawValue()) + (signedIn ? ", signed in" : ", signed out"));
      workspace.lang = language;

      windows.showAISettings();
      ASSERT_NE(windows.aiSettingsWindow(), nullptr);
      auto* card = windows.aiSettingsWindow()->findChild<vorn::VornAIUnifiedSettingsCard*>();
      ASSERT_NE(card, nullptr);
      ASSERT_TRUE(QTest::qWaitFor([&] { return card->isComplete(); }, 10000));
      // Every provider once: each shows a part of its own.
      for (const vorn::VornAIProvider provider :
           {vorn::VornAIProvider::openAI, vorn::VornAIProvider::velmoraCredits, vorn::VornAIProvider::ollamaLocal}) {
        card->selectProvider(provider);
        settle();
        walk(*windows.aiSettingsWindow(), "the AI settings window");
      }
      windows.aiSettingsWindow()->close();
      settle();

      windows.showFeedbackComposer();
      ASSERT_NE(windows.feedbackWindow(), nullptr);
      auto* sheet = windows.feedbackWindow()->findChild<vorn::VornFeedbackSheet*>();
      ASSERT_NE(sheet, nullptr);
      walk(*windows.feedbackWindow(), "the feedback window");
      // Sent without an e-mail address: the error row shows.
      sheet->sendButton()->click();
      settle();
      ASSERT_TRUE(sheet->errorRow()->isVisibleTo(sheet));
      walk(*windows.feedbackWindow(), "the feedback window with its error");
      // A screenshot from the clipboard: its thumbnail, its size and the hint.
      QImage picture(64, 40, QImage::Format_ARGB32);
      picture.fill(Qt::darkCyan);
      QGuiApplication::clipboard()->setImage(picture);
      sheet->pasteButton()->click();
      ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->thumbnailStrip()->isVisibleTo(sheet); }, 10000));
      walk(*windows.feedbackWindow(), "the feedback window with a screenshot");
      QTest::keyClicks(sheet->emailField(), "ada@example.com");
      sheet->messageField()->setPlainText("The scan stops halfway.");
      sheet->sendButton()->click();
      ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->receiptCard()->isVisibleTo(sheet); }, 10000));
      walk(*windows.feedbackWindow(), "the feedback window's receipt");
      windows.feedbackWindow()->close();
      settle();

      account.openWallet();
      settle();
      ASSERT_NE(account.popup(), nullptr);
      ASSERT_NE(account.popup()->wallet(), nullptr);
      walk(*account.popup(), "the credits wallet's popup");
      account.popup()->hide();
      settle();
    }
  }
}

}  // namespace
}  // namespace sorvik
