// Shows the credits header pill in a toolbar strip of a real window, clicks
// it open as a user would, and saves a screenshot of the window with the
// wallet below the pill, for four account states (signed out, a device
// sign-in waiting with its code, signed in with a balance, a low balance) in
// English and Turkish. The account is served by a fake gateway on
// 127.0.0.1; no browser is opened. Meant to run under Xvfb
// (scripts/credits-screenshots); writes PNG files into the folder given as
// its argument. With "--interactive" instead it shows the window signed in
// and waits, for trying the pill by hand (or with xdotool).

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsStoreRuntime.h"
#include "VornKit/Cloud/VornHttpSession.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetEditorBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPill.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopover.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopup.h"
#include "VornKitCloud/LoopbackTestServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace vorn;
using sorvik::testing::FakeGateway;
using sorvik::testing::HttpAnswer;

constexpr VornProductPalette emerald = VornProductPalette::deepEmerald;

// Nothing leaves the program: the browser is never started.
class NoBrowser final : public UrlOpener {
 public:
  bool open(std::string_view /*address*/) override { return true; }
};

void pump(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 10'000) {
      return false;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The window a suite application would show: its toolbar row with the pill
// at the trailing end, over the palette's ground.
class HostWindow : public VornGroundBackground {
 public:
  HostWindow(std::shared_ptr<VornCreditsAccountStore> store, VornLanguage language)
      : VornGroundBackground(emerald) {
    setWindowTitle(QStringLiteral("Velmora — credits"));
    resize(900, 720);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto* toolbar = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Sorvik Pro"));
    title->setFont(VornFonts::system(15, QFont::Bold));
    QPalette colors = title->palette();
    colors.setColor(QPalette::WindowText, qColor(VornGlassTokens::textPrimary));
    title->setPalette(colors);
    toolbar->addWidget(title);
    toolbar->addStretch(1);
    pill = new VornCreditsHeaderPill(std::move(store), qColor(accentColor(emerald)), language,
                                     std::make_shared<NoBrowser>(), this);
    toolbar->addWidget(pill);
    column->addLayout(toolbar);
    column->addStretch(1);
  }

  VornCreditsHeaderPill* pill;
};

// `prepare` runs with the wallet open, before the picture is taken.
bool shoot(const std::shared_ptr<VornCreditsAccountStore>& store, VornLanguage language, const QString& folder,
           const QString& name, const std::function<void(VornCreditsWalletPopover&)>& prepare = {}) {
  HostWindow window(store, language);
  window.show();
  waitFor([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); });
  waitFor([&] { return !store->isRefreshing(); });
  pump(200);
  window.pill->click();
  waitFor([&] { return window.pill->popup()->isVisible(); });
  if (prepare && window.pill->popup()->wallet() != nullptr) {
    prepare(*window.pill->popup()->wallet());
    window.pill->popup()->adjustSize();
  }
  pump(400);
  // The window and the wallet, which may reach past the window's edge.
  const QRect frame = window.geometry().united(window.pill->popup()->geometry()).adjusted(0, 0, 12, 12);
  const QPixmap image = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  window.pill->click();
  pump(100);
  const QString path = QDir(folder).filePath(name);
  if (!image.save(path)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  vorn::setApplicationName("Sorvik");
  QApplication app(argc, argv);
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const bool interactive = argc > 1 && std::string(argv[1]) == "--interactive";
  const QString folder = argc > 1 && !interactive ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  if (!interactive) {
    QDir().mkpath(folder);
  }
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

  const auto browser = std::make_shared<NoBrowser>();
  auto runtime = std::make_shared<VornCreditsThreadRuntime>(
      [](VornCreditsStoreRuntime::Job job) { QMetaObject::invokeMethod(qApp, std::move(job), Qt::QueuedConnection); });
  auto manager = std::make_shared<VornCreditsAccountManager>(
      accountFolder.path().toStdString(), std::nullopt, gateway.baseURL(),
      VornCreditsAccountManager::Services{VornHttpSession::makeCurl(), browser, {}});
  auto store = VornCreditsAccountStore::make(manager, runtime, browser);

  const auto signIn = [&](const std::string& profile) {
    gateway.on("GET /v1/me", HttpAnswer{200, profile, {}});
    manager->saveToken("tok-screenshot");
    bool done = false;
    store->refresh([&] { done = true; });
    waitFor([&] { return done; });
  };

  if (interactive) {
    signIn(R"({"email":"ada@example.com","available_micros":48250000})");
    HostWindow window(store, VornLanguage::en);
    window.show();
    const int result = QApplication::exec();
    store.reset();
    return result;
  }

  bool ok = true;
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    const QString suffix = language == VornLanguage::tr ? QStringLiteral("-tr.png") : QStringLiteral("-en.png");
    manager->clearLocalToken();
    bool refreshed = false;
    store->refresh([&] { refreshed = true; });
    waitFor([&] { return refreshed; });
    ok = shoot(store, language, folder, QStringLiteral("credits-wallet-signed-out") + suffix) && ok;

    store->startDeviceSignIn();
    waitFor([&] { return store->pendingDeviceSignIn().has_value(); });
    ok = shoot(store, language, folder, QStringLiteral("credits-wallet-device-code") + suffix) && ok;
    store->cancelPendingSignIn();

    signIn(R"({"email":"ada@example.com","available_micros":48250000,"held_micros":1500000,
               "current_app_budget":{"app":"Sorvik","daily_limit_credits":500,"monthly_limit_credits":9000,
                                     "spent_today_credits":140.5,"spent_month_credits":4210}})");
    ok = shoot(store, language, folder, QStringLiteral("credits-wallet-signed-in") + suffix) && ok;
    // The cap editor opened, with an input it refuses.
    ok = shoot(store, language, folder, QStringLiteral("credits-wallet-cap-editor") + suffix,
               [](VornCreditsWalletPopover& wallet) {
                 VornAppBudgetEditorBlock& editor = *wallet.editorBlock();
                 editor.toggle();
                 editor.uiState().setMonthlyLimitText("-20");
                 editor.saveCaps();
               }) &&
         ok;

    signIn(R"({"email":"ada@example.com","available_micros":850000,"low_balance":true,
               "current_app_budget":{"app":"Sorvik","daily_limit_credits":100,"spent_today_credits":92,
                                     "near_limit":true},
               "budget_warnings":[{"kind":"low_balance","severity":"warning","message":")" +
           std::string(language == VornLanguage::tr ? "Bakiye 2.000 kr eşiğinin altında."
                                                    : "Balance below your 2,000 cr threshold.") +
           R"("}]})");
    ok = shoot(store, language, folder, QStringLiteral("credits-wallet-low-balance") + suffix) && ok;
  }
  store.reset();
  return ok ? 0 : 1;
}
