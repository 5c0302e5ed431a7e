// sorvik-credits-window-screenshot OUTDIR: starts the application's objects
// as the application does and saves pictures of its window with the credits
// wallet open under the toolbar's credits pill, in English and Turkish
// (suffix "-en" and "-tr"): signed out (credits-wallet-signed-out), a device
// sign-in waiting with its code (credits-wallet-device-code), signed in with
// a balance and this application's spend (credits-wallet-signed-in), the cap
// editor refusing an input (credits-wallet-cap-editor) and a low balance
// (credits-wallet-low-balance). The account is served by a stand-in gateway
// on 127.0.0.1 (the gateway address and the account folder are the ones the
// application takes from its environment); no browser is opened and nothing
// leaves the machine. The pill is clicked as a user clicks it. Each picture
// waits for what it shows (ScreenPictures.h) and is the window with the
// desktop's frame, grabbed from the screen. Run under Xvfb with a window
// manager by scripts/credits-screenshots, with a private home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikUI/support/ScreenPictures.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetEditorBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPill.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopover.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopup.h"
#include "VornKitCloud/LoopbackTestServer.h"

#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using sorvik::testing::FakeGateway;
using sorvik::testing::HttpAnswer;

const std::string signedInProfile =
    R"({"email":"ada@example.com","available_micros":48250000,"held_micros":1500000,
        "current_app_budget":{"app":"Sorvik","daily_limit_credits":500,"monthly_limit_credits":9000,
                              "spent_today_credits":140.5,"spent_month_credits":4210}})";

std::string lowBalanceProfile(vorn::VornLanguage language) {
  return R"({"email":"ada@example.com","available_micros":850000,"low_balance":true,
             "current_app_budget":{"app":"Sorvik","daily_limit_credits":100,"spent_today_credits":92,
                                   "near_limit":true},
             "budget_warnings":[{"kind":"low_balance","severity":"warning","message":")" +
         std::string(language == vorn::VornLanguage::tr ? "Bakiye 2.000 kr eşiğinin altında."
                                                        : "Balance below your 2,000 cr threshold.") +
         R"("}]})";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorvik-credits-window-screenshot OUTDIR\n");
    return 2;
  }
  // The gateway and the account folder the application's account manager
  // takes from the environment when it is first used.
  QTemporaryDir accountFolder;
  FakeGateway gateway;
  gateway.on("GET /v1/ai/models", HttpAnswer{200, R"({"credit_unit_micros":1000,"providers":[],"aliases":[]})", {}});
  gateway.on("POST /v1/logout", HttpAnswer{200, "{}", {}});
  gateway.on("POST /v1/device/code",
             HttpAnswer{200,
                        R"({"device_code":"dev","user_code":"KQ7M-42XD","verification_uri":"https://account.velmora.app/cihaz",
                            "verification_uri_complete":"https://account.velmora.app/cihaz?code=KQ7M-42XD",
                            "expires_in":900,"interval":5})",
                        {}});
  gateway.on("POST /v1/device/token", HttpAnswer{400, R"({"error":"authorization_pending"})", {}});
  gateway.on("GET /v1/me", HttpAnswer{401, R"({"error":"unauthorized"})", {}});
  ::setenv("VELMORA_ACCOUNT_DIR", accountFolder.path().toLocal8Bit().constData(), 1);
  ::setenv("VELMORA_API_URL", gateway.baseURL().c_str(), 1);

  vorn::setApplicationName("Sorvik");
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  const QDir output(QFile::decodeName(argv[1]));
  sorvik::ApplicationShell::applyDarkStyle();
  auto app = std::make_unique<sorvik::WorkspaceApplication>();
  sorvik::MainWindow& window = app->shell().mainWindow();
  window.move(0, 0);
  window.show();

  sorvik::CleanWorkspaceViewModel& viewModel = app->viewModel();
  sorvik::MainWorkspaceView& content = app->content();
  auto* pill = qobject_cast<vorn::VornCreditsHeaderPill*>(content.toolbar().accountWidget());
  if (pill == nullptr) {
    std::fprintf(stderr, "sorvik-credits-window-screenshot: the toolbar shows no credits pill\n");
    return 1;
  }
  const std::shared_ptr<vorn::VornCreditsAccountStore> store = vorn::VornCreditsAccountStore::shared();
  const std::shared_ptr<vorn::VornCreditsAccountManager>& manager = vorn::VornCreditsAccountManager::shared();

  int status = 0;
  const auto walletShown = [&] { return pill->popup() != nullptr && sorvik::pictures::onScreen(pill->popup()); };
  const auto save = [&](const QString& name) {
    // The window, and the wallet should it reach past the window's edge.
    const QRect area = window.frameGeometry().united(pill->popup()->frameGeometry());
    const QString path = output.filePath(name);
    if (!sorvik::pictures::grabScreen(window, area).save(path)) {
      std::fprintf(stderr, "sorvik-credits-window-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };
  // The account as the gateway and the account file say; done once the
  // store has read it.
  auto refreshed = std::make_shared<bool>(false);
  const auto refresh = [&, refreshed] {
    *refreshed = false;
    store->refresh([refreshed] { *refreshed = true; });
  };
  const auto signIn = [&](const std::string& profile) {
    gateway.on("GET /v1/me", HttpAnswer{200, profile, {}});
    manager->saveToken("tok-screenshot");
    refresh();
  };
  const auto openWallet = [&] {
    if (!walletShown()) {
      pill->click();
    }
  };
  const auto closeWallet = [&] {
    if (walletShown()) {
      pill->click();
    }
  };

  using sorvik::pictures::Step;
  std::vector<Step> steps{
      // The desktop's frame around the window, and the window laid out for it.
      {[] {}, [&] { return sorvik::pictures::framedByDesktop(window); }},
  };
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    const QString suffix = language == vorn::VornLanguage::tr ? QStringLiteral("-tr.png") : QStringLiteral("-en.png");
    steps.push_back({[&, language] {
                       sorvik::pictures::switchLanguage(viewModel, language);
                       app->shell().scheduleRefresh();
                       manager->clearLocalToken();
                       refresh();
                     },
                     [&, language, refreshed] { return sorvik::pictures::speaks(content, language) && *refreshed; }});
    steps.push_back({openWallet, walletShown});
    steps.push_back({[&, suffix] {
                       save(QStringLiteral("credits-wallet-signed-out") + suffix);
                       store->startDeviceSignIn();
                     },
                     [&] { return store->pendingDeviceSignIn().has_value(); }});
    steps.push_back({[&, suffix] {
                       save(QStringLiteral("credits-wallet-device-code") + suffix);
                       store->cancelPendingSignIn();
                       closeWallet();
                       signIn(signedInProfile);
                     },
                     [refreshed, &walletShown] { return *refreshed && !walletShown(); }});
    steps.push_back({openWallet, walletShown});
    steps.push_back({[&, suffix] {
                       save(QStringLiteral("credits-wallet-signed-in") + suffix);
                       // The cap editor opened, with an input it refuses.
                       vorn::VornAppBudgetEditorBlock& editor = *pill->popup()->wallet()->editorBlock();
                       editor.toggle();
                       editor.uiState().setMonthlyLimitText("-20");
                       editor.saveCaps();
                       pill->popup()->adjustSize();
                     },
                     walletShown});
    steps.push_back({[&, suffix, language] {
                       save(QStringLiteral("credits-wallet-cap-editor") + suffix);
                       closeWallet();
                       signIn(lowBalanceProfile(language));
                     },
                     [refreshed, &walletShown] { return *refreshed && !walletShown(); }});
    steps.push_back({openWallet, walletShown});
    steps.push_back({[&, suffix] {
                       save(QStringLiteral("credits-wallet-low-balance") + suffix);
                       closeWallet();
                     },
                     [&] { return !walletShown(); }});
  }
  sorvik::pictures::runSteps(
      std::make_shared<const std::vector<Step>>(std::move(steps)), [] { QApplication::quit(); },
      [&](size_t step) {
        std::fprintf(stderr, "sorvik-credits-window-screenshot: step %zu did not come in time\n", step);
        status = 1;
        QApplication::quit();
      });
  QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
