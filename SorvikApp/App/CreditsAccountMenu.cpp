/*
 * Adds a one-item menu to the given bar and puts off all credits work until that item is
 * triggered. The action leads to openWallet(), which gets the store from the factory, keeps it,
 * and shows a popup built over it. Later openings reuse both. With the default factory the store
 * also sits in a process-wide slot, which the destructor empties if it still holds this menu's
 * store.
 */
#include "SorvikApp/App/CreditsAccountMenu.h"

#include "SorvikApp/Support/UtilityPriority.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsStoreRuntime.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornViewParts.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopup.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace sorvik {
namespace {

using vorn::viewParts::localized;

}  // namespace

CreditsAccountMenu::CreditsAccountMenu(QMenuBar& bar, WorkspaceCommands& commands, QWidget& window,
                                       StoreFactory makeStore, QObject* parent)
    : QObject(parent), commands_(commands), window_(window), makeStore_(std::move(makeStore)) {
  if (!makeStore_) {
    // An empty factory is replaced here, so openWallet() can call makeStore_ without testing it.
    makeStore_ = &CreditsAccountMenu::makeProcessStore;
  }
  menu_ = bar.addMenu(QString());
  menu_->setObjectName(QStringLiteral("menu.account"));
  connect(menu_, &QMenu::aboutToShow, this, &CreditsAccountMenu::refresh);
  walletAction_ = menu_->addAction(QString());
  walletAction_->setObjectName(QStringLiteral("account.creditsWallet"));
  connect(walletAction_, &QAction::triggered, this, &CreditsAccountMenu::openWallet);
  // Both titles were created empty; this first call fills them, so it must follow the creation of
  // menu_ and walletAction_.
  refresh();
}

CreditsAccountMenu::~CreditsAccountMenu() {
  // If the window has already destroyed the popup, the pointer is null and the delete does
  // nothing.
  delete popup_.data();
  // A different store installed in the meantime stays in place.
  if (store_ && vorn::VornCreditsAccountStore::shared() == store_) {
    vorn::VornCreditsAccountStore::installShared(nullptr);
  }
}

void CreditsAccountMenu::refresh() {
  const vorn::VornLanguage language = commands_.language();
  // "&" marks the menu's accelerator key, as the other menus' titles do.
  menu_->setTitle(localized("&Account", "&Hesap", language));
  walletAction_->setText(localized("Credits Wallet…", "Kredi Cüzdanı…", language));
}

void CreditsAccountMenu::openWallet() {
  if (!store_) {
    store_ = makeStore_();
  }
  // Also true when an earlier popup was destroyed; the new one is built over the same store.
  if (popup_.isNull()) {
    const QColor accent = vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald));
    popup_ = new vorn::VornCreditsWalletPopup(store_, accent, nullptr, &window_);
  }
  // In a window 1320 wide this is the local point (1308, 8), converted to screen coordinates.
  const QPoint topRight = window_.mapToGlobal(QPoint(window_.width() - 12, 8));
  popup_->openAt(topRight, commands_.language());
}

std::shared_ptr<vorn::VornCreditsAccountStore> CreditsAccountMenu::makeProcessStore() {
  if (auto existing = vorn::VornCreditsAccountStore::shared()) {
    return existing;
  }
  // The store's results come back as one queued call each, handed over
  // the way ThreadSanitizer can follow.
  auto runtime = std::make_shared<vorn::VornCreditsThreadRuntime>(
      [](vorn::VornCreditsStoreRuntime::Job job) { postToGuiThread(std::move(job)); });
  auto store = vorn::VornCreditsAccountStore::make(vorn::VornCreditsAccountManager::shared(), std::move(runtime),
                                                   vorn::UrlOpener::desktop());
  vorn::VornCreditsAccountStore::installShared(store);
  return store;
}

}  // namespace sorvik

#include "moc_CreditsAccountMenu.cpp"
