#pragma once
// The main window's "Account" menu: "Credits Wallet…" opens the suite's
// shared credits wallet in a popup under the window's top-right corner. The
// credits account store is made on the first opening (nothing of the credits
// account runs before) and installed as the process's store; the wallet
// shows it in the workspace's language. Titles follow that language whenever
// refresh() runs. GUI thread only.

#include "SorvikApp/App/WorkspaceCommands.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopup.h"

namespace vorn {
class VornCreditsAccountStore;
}  // namespace vorn

namespace sorvik {

class CreditsAccountMenu : public QObject {
  Q_OBJECT

 public:
  using StoreFactory = std::function<std::shared_ptr<vorn::VornCreditsAccountStore>()>;

  // `makeStore` makes the store on first use; by default the process's
  // store on this thread (makeProcessStore).
  CreditsAccountMenu(QMenuBar& bar, WorkspaceCommands& commands, QWidget& window, StoreFactory makeStore = {},
                     QObject* parent = nullptr);
  ~CreditsAccountMenu() override;

  void refresh();
  void openWallet();

  QMenu* menu() const { return menu_; }
  QAction* walletAction() const { return walletAction_; }
  // Null until the wallet was first opened.
  vorn::VornCreditsWalletPopup* popup() const { return popup_; }

  // The shared account manager, a runtime that brings results back to the
  // GUI thread and the desktop's browser; installed as the process's store.
  static std::shared_ptr<vorn::VornCreditsAccountStore> makeProcessStore();

 private:
  WorkspaceCommands& commands_;
  QWidget& window_;
  StoreFactory makeStore_;
  QMenu* menu_;
  QAction* walletAction_;
  std::shared_ptr<vorn::VornCreditsAccountStore> store_;
  // Owned by the window; may go before this menu does.
  QPointer<vorn::VornCreditsWalletPopup> popup_;
};

}  // namespace sorvik
