/*
 * Shows one frameless popup window and fills it with a newly built wallet for each opening. Both
 * ways of opening run prepare, place and show in that order, because the position is worked out
 * from the size the new wallet gives the window. Hiding undoes this: it drops the wallet and then
 * announces the close.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopup.h"

#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopover.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vorn {

VornCreditsWalletPopup::VornCreditsWalletPopup(std::shared_ptr<VornCreditsAccountStore> store,
                                               const QColor& accentColor, std::shared_ptr<UrlOpener> urlOpener,
                                               QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint),
      store_(std::move(store)),
      accentColor_(accentColor),
      urlOpener_(std::move(urlOpener)) {
  setObjectName(QStringLiteral("creditsWalletPopup"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The window keeps to the layout's size hint, so it follows the wallet when its content grows or
  // shrinks.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

VornCreditsWalletPopover* VornCreditsWalletPopup::wallet() const { return wallet_.data(); }

void VornCreditsWalletPopup::prepare(std::optional<VornLanguage> language) {
  // Still set only when the popup is opened again without having been hidden; the old wallet must
  // go or the layout would hold two.
  if (wallet_) {
    delete wallet_.data();
  }
  wallet_ = new VornCreditsWalletPopover(store_, accentColor_, language, urlOpener_, this);
  layout()->addWidget(wallet_);
  // Gives the window its real size before it is shown; place() reads width() and height().
  adjustSize();
}

void VornCreditsWalletPopup::place(QPoint topLeft, const QWidget* reference) {
  const QScreen* screen = reference != nullptr ? reference->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect available = screen->availableGeometry();
    // On a screen spanning 0 to 1919, a popup 352 wide gets at most x = 1567. The inner max keeps
    // the upper bound from falling below the lower, which std::clamp forbids, so an oversized
    // popup starts at the left edge.
    topLeft.setX(std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() - width())));
    topLeft.setY(std::clamp(topLeft.y(), available.top(), std::max(available.top(), available.bottom() - height())));
  }
  move(topLeft);
}

void VornCreditsWalletPopup::openBelow(QWidget& anchor, std::optional<VornLanguage> language) {
  anchor_ = &anchor;
  prepare(language);
  const QPoint bottomCentre = anchor.mapToGlobal(QPoint(anchor.width() / 2, anchor.height() + 4));
  place(QPoint(bottomCentre.x() - width() / 2, bottomCentre.y()), &anchor);
  show();
}

void VornCreditsWalletPopup::openAt(const QPoint& globalTopRight, std::optional<VornLanguage> language) {
  // Without an anchor, mousePressEvent withholds no press from the widgets below.
  anchor_ = nullptr;
  prepare(language);
  place(QPoint(globalTopRight.x() - width(), globalTopRight.y()), parentWidget());
  show();
}

void VornCreditsWalletPopup::mousePressEvent(QMouseEvent* event) {
  // A press outside closes the popup; on its own control the press must not
  // reach that control as well, or the click that closes would reopen it.
  if (!rect().contains(event->position().toPoint()) && anchor_ &&
      QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size()).contains(event->globalPosition().toPoint())) {
    // Must be set before the base call, which closes the popup and lets Qt decide whether to
    // replay the press.
    setAttribute(Qt::WA_NoMouseReplay);
  }
  QFrame::mousePressEvent(event);
}

void VornCreditsWalletPopup::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  if (wallet_) {
    // Gone with the popup: the next opening starts the wallet afresh.
    layout()->removeWidget(wallet_);
    wallet_->hide();
    // Deferred, since the hide may come from one of the wallet's own handlers still running.
    wallet_->deleteLater();
    wallet_ = nullptr;
  }
  // Sent last, so a handler already finds wallet() null.
  Q_EMIT closed();
}

}  // namespace vorn

#include "moc_VornCreditsWalletPopup.cpp"
