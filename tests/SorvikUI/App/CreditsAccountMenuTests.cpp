// The main window's "Account" menu: its titles in the workspace's language,
// and its one command, which opens the credits wallet in a popup, making the
// account store on the first opening only.

#include "SorvikApp/App/CreditsAccountMenu.h"

#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/SpaceKeyPreviewFilter.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikUI/App/FakeWorkspace.h"
#include "SorvikUI/QtTestApplication.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsStoreRuntime.h"
#include "VornKit/Cloud/VornHttpSession.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopover.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace sorvik {
namespace {

// Refuses every open: no browser starts from a test.
class NoBrowser final : public vorn::UrlOpener {
 public:
  bool open(std::string_view /*address*/) override { return false; }
};

TEST(CreditsAccountMenuTest, OpensTheWalletInTheWorkspaceLanguage) {
  sorvik::testing::qtApplication();
  sorvik::testing::TemporaryFolder folder;
  testing::FakeWorkspace workspace;
  SpaceKeyPreviewFilter filter;
  MainWindow window(workspace, &workspace, filter);
  window.setCentralWidget(new QWidget);

  CreditsAccountMenu& account = window.accountMenu();
  EXPECT_EQ(account.menu()->title(), "&Account");
  EXPECT_EQ(account.walletAction()->objectName(), "account.creditsWallet");
  EXPECT_EQ(account.walletAction()->text(), "Credits Wallet…");
  EXPECT_TRUE(window.menuBar()->actions().contains(account.menu()->menuAction()));
  workspace.lang = vorn::VornLanguage::tr;
  account.refresh();
  EXPECT_EQ(account.menu()->title(), "&Hesap");
  EXPECT_EQ(account.walletAction()->text(), "Kredi Cüzdanı…");
  EXPECT_EQ(account.popup(), nullptr);  // nothing of the account runs yet

  // A store without a saved token: it never reaches a gateway.
  int made = 0;
  auto browser = std::make_shared<NoBrowser>();
  CreditsAccountMenu menu(*window.menuBar(), workspace, window, [&] {
    ++made;
    auto runtime = std::make_shared<vorn::VornCreditsThreadRuntime>(
        [](vorn::VornCreditsStoreRuntime::Job job) { postToGuiThread(std::move(job)); });
    auto manager = std::make_shared<vorn::VornCreditsAccountManager>(
        folder.path(), std::nullopt, "http://127.0.0.1:9",
        vorn::VornCreditsAccountManager::Services{vorn::VornHttpSession::makeCurl(), browser, {}});
    return vorn::VornCreditsAccountStore::make(manager, runtime, browser);
  });
  window.show();
  menu.walletAction()->trigger();
  ASSERT_NE(menu.popup(), nullptr);
  EXPECT_TRUE(menu.popup()->isVisible());
  ASSERT_NE(menu.popup()->wallet(), nullptr);
  EXPECT_EQ(menu.popup()->wallet()->titleLabel()->text(), "Velmora Kredisi");
  EXPECT_TRUE(menu.popup()->wallet()->connectBody()->isVisibleTo(menu.popup()->wallet()));
  menu.popup()->hide();
  menu.walletAction()->trigger();
  EXPECT_TRUE(menu.popup()->isVisible());
  EXPECT_EQ(made, 1);
  menu.popup()->hide();
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace sorvik
