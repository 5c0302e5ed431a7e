/*
 * A button that paints the account's state as a capsule with a dot, a label and sometimes a badge,
 * and opens the wallet popup on click. refresh caches what the presenter derives from a store
 * snapshot, and sizeHint and paintEvent work from that cache alone. The popup follows the
 * presented flag in uiState_: clicks flip the flag, presentationChanged shows or hides the popup,
 * and a popup that closes by itself resets the flag.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPill.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPillPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsViewParts.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopover.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopup.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vorn {

VornCreditsHeaderPill::VornCreditsHeaderPill(std::shared_ptr<VornCreditsAccountStore> store,
                                             const QColor& accentColor, std::optional<VornLanguage> language,
                                             std::shared_ptr<UrlOpener> urlOpener, QWidget* parent)
    : QAbstractButton(parent),
      store_(std::move(store)),
      accentColor_(accentColor),
      languageOverride_(language),
      urlOpener_(std::move(urlOpener)) {
  setObjectName(QStringLiteral("creditsHeaderPill"));
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  setFont(VornFonts::system(11.5, QFont::DemiBold));
  // Takes the members, since the store and urlOpener parameters have been moved from by now.
  popup_ = new VornCreditsWalletPopup(store_, accentColor_, urlOpener_, this);
  connect(this, &QAbstractButton::clicked, this, &VornCreditsHeaderPill::togglePopover);
  connect(&uiState_, &VornCreditsHeaderPillUIState::popoverPresentedChanged, this,
          &VornCreditsHeaderPill::presentationChanged);
  // Keeps the flag true to the screen when the popup closes by itself; otherwise the next click
  // would only clear a stale flag instead of opening the popup.
  connect(popup_, &VornCreditsWalletPopup::closed, this, [this] { uiState_.setPopoverPresented(false); });
  // A language change reaches the pill through refresh, but an existing wallet has to be told
  // separately. wallet() can be null, hence the check.
  connect(&uiState_, &VornLanguageAwareUIState::languageRevisionChanged, this, [this] {
    refresh();
    if (VornCreditsWalletPopover* wallet = popup_->wallet()) {
      wallet->setLanguageOverride(this->language());
    }
  });
  subscription_ = std::make_unique<VornCreditsStoreSubscription>(store_, *this, [this] { refresh(); });
  refresh();
}

VornCreditsHeaderPill::~VornCreditsHeaderPill() {
  // Before the pill's own state goes: closing the popup reports back to it.
  popup_->disconnect(this);
  // Left to the QWidget base, this child would be deleted only after uiState_ and the other
  // members had been destroyed.
  delete popup_;
}

// Looked up on each call, so without an override the pill follows the current language at its next
// refresh.
VornLanguage VornCreditsHeaderPill::language() const { return languageOverride_.value_or(VornLanguage::current()); }

// Updates the cached values first and then announces them: updateGeometry makes the layout ask for
// sizeHint again, as a new label or badge changes the width, and update repaints.
void VornCreditsHeaderPill::refresh() {
  const VornLanguage language = this->language();
  account_ = VornCreditsAccountSnapshot::of(*store_);
  label_ = qs(creditsHeaderPill::label(account_, language));
  tooltip_ = qs(creditsHeaderPill::tooltip(account_, language));
  showsBadge_ = creditsHeaderPill::showsBadge(account_);
  setText(label_);
  setToolTip(tooltip_);
  setAccessibleName(label_);
  setAccessibleDescription(tooltip_);
  updateGeometry();
  update();
}

QColor VornCreditsHeaderPill::dotColor() const {
  return qColor(creditsHeaderPill::healthDotColor(account_.healthStatus));
}

QColor VornCreditsHeaderPill::borderColor() const {
  return qColor(creditsHeaderPill::borderColor(account_.healthStatus));
}

QColor VornCreditsHeaderPill::badgeColor() const {
  return qColor(creditsHeaderPill::badgeColor(account_.healthStatus));
}

// Must add up the same items and gaps that paintEvent lays out, or the content would no longer fit
// the capsule. The badge brings its own gap and counts only while shown.
QSize VornCreditsHeaderPill::sizeHint() const {
  const QFontMetricsF metrics(font());
  double width = 2 * horizontalPadding + dotDiameter + itemSpacing + metrics.horizontalAdvance(label_);
  if (showsBadge_) {
    width += itemSpacing + badgeSide;
  }
  // The badge height counts even when no badge is shown, so the pill does not change height when
  // one appears.
  const double height = 2 * verticalPadding + std::max(metrics.height(), static_cast<double>(badgeSide));
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void VornCreditsHeaderPill::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The ideal width, centred on what the layout gives.
  const QSize ideal = sizeHint();
  // With an ideal width of 120 in a widget 200 wide, the capsule starts at 100 - 60 = 40. In a
  // widget only 100 wide it would start at -10, and the intersection below cuts it to 0...100.
  QRectF capsule(QRectF(rect()).center().x() - ideal.width() / 2.0, 0, ideal.width(), height());
  capsule = capsule.intersected(QRectF(rect()));
  glassShape::fillAndStrokeInside(painter, capsule, glassShape::capsuleRadius, qColor(VornGlassTokens::surface2),
                                  borderColor());

  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  const QFontMetricsF metrics(font());
  const double centreY = capsule.center().y();
  const double textWidth = metrics.horizontalAdvance(label_);
  double x = rightToLeft ? capsule.right() - horizontalPadding : capsule.left() + horizontalPadding;
  // Returns the left edge of the next item and moves x past it and one gap. From x = 110 a 10 wide
  // item gives 110 left to right, but 100 right to left, where x then goes on to the left. As it
  // changes x, it must be called once per item, in the order dot, label, badge.
  const auto advance = [&](double width) {
    const double left = rightToLeft ? x - width : x;
    x = rightToLeft ? x - width - itemSpacing : x + width + itemSpacing;
    return left;
  };
  painter.setPen(Qt::NoPen);
  painter.setBrush(dotColor());
  painter.drawEllipse(QRectF(advance(dotDiameter), centreY - dotDiameter / 2, dotDiameter, dotDiameter));
  painter.setPen(qColor(VornGlassTokens::textPrimary));
  painter.setFont(font());
  // One extra pixel of width leaves room for rounding, so the last letter is not cut; advance
  // still gets the plain text width, so the badge does not shift.
  painter.drawText(QRectF(advance(textWidth), capsule.top(), textWidth + 1, capsule.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label_);
  if (showsBadge_) {
    const double left = advance(badgeSide);
    painter.drawPixmap(QPointF(left, centreY - badgeSide / 2.0),
                       VornSymbolIcon::pixmap(creditsHeaderPill::badgeSymbol, badgeSide, badgeColor(),
                                              devicePixelRatioF()));
  }
}

// refresh only reads what the store already holds; showing the pill is what makes it ask the store
// to update stale data.
void VornCreditsHeaderPill::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  store_->refreshIfStale(300);
}

// Changes only the flag; the signal it raises does the opening or closing.
void VornCreditsHeaderPill::togglePopover() { uiState_.setPopoverPresented(!uiState_.isPopoverPresented()); }

// The visibility checks let either side start a change: when the popup has already closed and the
// flag follows, there is nothing left to do and the round ends here.
void VornCreditsHeaderPill::presentationChanged(bool presented) {
  if (presented && !popup_->isVisible()) {
    popup_->openBelow(*this, language());
  } else if (!presented && popup_->isVisible()) {
    popup_->hide();
  }
}

}  // namespace vorn

#include "moc_VornCreditsHeaderPill.cpp"
