/*
 * Wraps one inner button, either a symbol on a glass capsule or a labelled glass button, in a
 * layout without margins and turns its click into open(). That call passes the stored fields and
 * the opener to the feedback service, and shows the page address in a tooltip below the button
 * when the browser could not be started. The opener is the desktop's at first and is read at each
 * click, so one set later counts from the next click.
 */
#include "VornKit/Design/VornFeedbackButton.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace vorn {
namespace {

// The compact look: the symbol at 10 pixels in the secondary text colour on
// a small glass capsule.
class CompactFeedbackCapsule : public QAbstractButton {
 public:
  explicit CompactFeedbackCapsule(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFont(VornFonts::system(10, QFont::DemiBold));
  }

  // No text is drawn in this font: its line height, rounded up, sets the side of the symbol's
  // square.
  int symbolSide() const { return static_cast<int>(std::ceil(QFontMetricsF(font()).height())); }

  QSize sizeHint() const override {
    // The padding is 6.5 pixels left and right and 3 above and below, so a symbol side of 12 gives
    // a capsule of 25 x 18.
    return QSize(static_cast<int>(std::ceil(symbolSide() + 2 * 6.5)), symbolSide() + 2 * 3);
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    glassShape::fillAndStrokeInside(painter, QRectF(rect()), glassShape::capsuleRadius,
                                    qColor(VornGlassTokens::surface2), qColor(VornGlassTokens::borderSubtle));
    const int side = symbolSide();
    painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0),
                       VornSymbolIcon::pixmap(VornFeedbackButton::symbolName, side,
                                              qColor(VornGlassTokens::textSecondary), devicePixelRatioF()));
  }
};

}  // namespace

VornFeedbackButton::VornFeedbackButton(std::string appName, VornAppVersion version, VornFeedbackKind kind,
                                       VornLanguage language, VornFeedbackButtonStyle style,
                                       std::optional<std::string> baseURL, QWidget* parent)
    : QWidget(parent),
      appName_(std::move(appName)),
      version_(std::move(version)),
      kind_(kind),
      language_(language),
      style_(style),
      baseURL_(std::move(baseURL)),
      opener_(VornFeedbackService::desktopOpener()) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const QString tooltip = QString::fromStdString(tooltipText(language_));
  if (style_ == VornFeedbackButtonStyle::compactIcon) {
    button_ = new CompactFeedbackCapsule(this);
    // This look has no text of its own, so a screen reader needs the tooltip's words as the name.
    button_->setAccessibleName(tooltip);
  } else {
    auto* pill = new VornGlassButton(std::string(symbolName), QString::fromStdString(labelText(language_)), this);
    pill->setLabelFont(VornFonts::sized(VornGlassButton::defaultFont(), 10));
    button_ = pill;
  }
  button_->setToolTip(tooltip);
  layout->addWidget(button_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The signal belongs to the shared base class, so one connection serves both looks.
  connect(button_, &QAbstractButton::clicked, this, [this] { open(); });
}

std::string VornFeedbackButton::tooltipText(VornLanguage language) {
  return vornText("Listening to you — Report a bug or share an idea",
                  "Sizi dinliyoruz — Hata bildir veya fikir paylaş", language);
}

std::string VornFeedbackButton::labelText(VornLanguage language) {
  return vornText("Send Feedback & Ideas", "Geri Bildirim & Fikir Gönder", language);
}

void VornFeedbackButton::open() const {
  // The view points into the member baseURL_, which outlives the call. With no address given, the
  // service tries the environment variable, then the user defaults, then its built-in address.
  const std::optional<std::string_view> base =
      baseURL_ ? std::optional<std::string_view>(*baseURL_) : std::nullopt;
  // An address comes back just when the opener returned false; a page that opened and an address
  // that could not be formed both give nothing.
  if (const std::optional<QUrl> page =
          VornFeedbackService::openInBrowser(appName_, version_, kind_, language_, base, opener_)) {
    // Nothing opened it: the page is named, for the user to open it.
    QToolTip::showText(button_->mapToGlobal(QPoint(0, button_->height())),
                       QString::fromStdString(VornFeedbackService::browserNotFoundText(*page, language_)), button_);
  }
}

}  // namespace vorn

#include "moc_VornFeedbackButton.cpp"
