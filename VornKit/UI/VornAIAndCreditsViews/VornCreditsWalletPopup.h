#pragma once
// The floating frame the credits wallet opens in: a popup window that holds a
// new VornCreditsWalletPopover each time it opens (so the wallet's own state
// starts afresh) and closes when the user clicks elsewhere or presses
// Escape. A click on the control that opened it closes it without reopening
// it. GUI thread only.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/UrlOpener.h"

#include <QColor>
#include <QFrame>
#include <QPointer>

#include <memory>
#include <optional>

namespace vorn {

class VornCreditsAccountStore;
class VornCreditsWalletPopover;

class VornCreditsWalletPopup : public QFrame {
  Q_OBJECT

 public:
  VornCreditsWalletPopup(std::shared_ptr<VornCreditsAccountStore> store, const QColor& accentColor,
                         std::shared_ptr<UrlOpener> urlOpener = nullptr, QWidget* parent = nullptr);

  // Opens with a fresh wallet in `language` (none: the interface language),
  // its top edge at `anchor`'s bottom edge, centred under it and kept on
  // the anchor's screen.
  void openBelow(QWidget& anchor, std::optional<VornLanguage> language);
  // Opens with a fresh wallet with its top-right corner at `globalTopRight`.
  void openAt(const QPoint& globalTopRight, std::optional<VornLanguage> language);

  // The wallet shown now; null while closed.
  VornCreditsWalletPopover* wallet() const;

 signals:
  void closed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void prepare(std::optional<VornLanguage> language);
  void place(QPoint topLeft, const QWidget* reference);

  std::shared_ptr<VornCreditsAccountStore> store_;
  QColor accentColor_;
  std::shared_ptr<UrlOpener> urlOpener_;
  QPointer<QWidget> anchor_;
  QPointer<VornCreditsWalletPopover> wallet_;
};

}  // namespace vorn
