#include "VornKit/Design/VornOffloadProgressBanner.h"

#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {
namespace {

QColor withAlpha(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

QLabel* label(const std::string& text, const QFont& font, const QColor& color) {
  auto* result = new QLabel(QString::fromStdString(text));
  result->setFont(font);
  QPalette palette = result->palette();
  palette.setColor(QPalette::WindowText, color);
  result->setPalette(palette);
  return result;
}

// The progress bar: a faint track and a gradient fill, not clamped.
class OffloadBar : public QWidget {
 public:
  OffloadBar(double fraction, QColor accent, int height) : fraction_(fraction), accent_(std::move(accent)) {
    setObjectName(QStringLiteral("offloadBar"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = height() / 2.0;
    painter.setBrush(QColor(255, 255, 255, 26));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const double fill = offloadBarFillWidth(fraction_, width());
    QLinearGradient gradient(0, 0, fill, 0);
    gradient.setColorAt(0, withAlpha(accent_, 0.75));
    gradient.setColorAt(1, accent_);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, fill, height()), radius, radius);
  }

 private:
  double fraction_;
  QColor accent_;
};

}  // namespace

VornOffloadProgressBanner::VornOffloadProgressBanner(TindleOffloadLiveProgress progress, VornLanguage language,
                                                     bool compact, std::function<void()> onCancel,
                                                     std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), look_(offloadBannerLook(progress, language, bool(onCancel), bool(onDismiss))),
      compact_(compact) {
  setObjectName(QStringLiteral("offloadBanner"));
  setAttribute(Qt::WA_TranslucentBackground);
  const QColor accent = qColor(look_.accent);
  const double c = compact ? 1 : 0;
  auto* column = new QVBoxLayout(this);
  column->setSpacing(compact ? 6 : 8);
  column->setContentsMargins(compact ? 10 : 14, compact ? 8 : 10, compact ? 10 : 14, compact ? 8 : 10);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  if (look_.showsSpinner) {
    header->addWidget(new VornActivitySpinner(16, accent));
  } else {
    auto* seal = new QLabel;
    seal->setObjectName(QStringLiteral("offloadSeal"));
    const int side = compact ? 12 : 14;
    seal->setPixmap(
        VornSymbolIcon::icon("checkmark.circle.fill", qColor(VornGlassTokens::success), side).pixmap(side, side));
    header->addWidget(seal);
  }
  auto* badge = label(look_.badge, VornFonts::monospaced(9.5 - 0.5 * c, QFont::Bold), accent);
  badge->setObjectName(QStringLiteral("offloadBadge"));
  badge->setContentsMargins(6, 2, 6, 2);
  badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,61); border-radius: 7px;")
                           .arg(accent.red())
                           .arg(accent.green())
                           .arg(accent.blue()));
  header->addWidget(badge);
  header->addWidget(label(look_.phaseTitle, VornFonts::system(compact ? 11 : 12.5, QFont::DemiBold),
                          qColor(VornGlassTokens::textPrimary)));
  header->addStretch(1);
  if (look_.byteProgress) {
    header->addWidget(label(*look_.byteProgress, VornFonts::monospaced(compact ? 9.5 : 10.5, QFont::DemiBold),
                            qColor(VornGlassTokens::textSecondary)));
  }
  auto* percent = label(look_.percent, VornFonts::monospaced(compact ? 10.5 : 11.5, QFont::Bold), accent);
  percent->setObjectName(QStringLiteral("offloadPercent"));
  header->addWidget(percent);
  if (look_.offersCancel) {
    auto* cancel = new VornGlassButton(QString::fromStdString(look_.cancelText));
    cancel->setObjectName(QStringLiteral("offloadCancel"));
    cancel->setAccessibleName(QString::fromStdString(look_.cancelText));
    connect(cancel, &QAbstractButton::clicked, this, [onCancel] { onCancel(); });
    header->addWidget(cancel);
  } else if (look_.offersDismiss) {
    auto* dismiss = new QToolButton;
    dismiss->setObjectName(QStringLiteral("offloadDismiss"));
    dismiss->setAutoRaise(true);
    dismiss->setIcon(VornSymbolIcon::icon("xmark", qColor(VornGlassTokens::textMuted)));
    dismiss->setAccessibleName(QString::fromStdString(look_.badge));
    connect(dismiss, &QAbstractButton::clicked, this, [onDismiss] { onDismiss(); });
    header->addWidget(dismiss);
  }
  column->addLayout(header);
  column->addWidget(new OffloadBar(progress.fractionCompleted, accent, compact ? 5 : 7));
  if (look_.detail) {
    auto* detail = label(*look_.detail, VornFonts::monospaced(compact ? 9.5 : 10.5),
                         qColor(VornGlassTokens::textSecondary));
    detail->setWordWrap(compact);
    column->addWidget(detail);
  }
  if (!compact) {
    auto* pills = new QGridLayout;
    pills->setSpacing(6);
    int index = 0;
    for (const VornOffloadStepPill& pill : look_.pills) {
      const QColor tone = pill.state == VornOffloadStepState::done      ? qColor(VornGlassTokens::success)
                          : pill.state == VornOffloadStepState::current ? accent
                                                                        : qColor(VornGlassTokens::textMuted);
      const double opacity = pill.state == VornOffloadStepState::pending ? 0.06
                             : pill.state == VornOffloadStepState::current || pill.markedCurrent ? 0.22
                                                                                                 : 0.14;
      auto* text = label(pill.title,
                         VornFonts::system(9.5, pill.state == VornOffloadStepState::pending ? QFont::Normal
                                                                                              : QFont::DemiBold),
                         tone);
      text->setObjectName(QStringLiteral("offloadStep"));
      text->setAlignment(Qt::AlignCenter);
      text->setContentsMargins(7, 3, 7, 3);
      text->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 8px;")
                              .arg(tone.red())
                              .arg(tone.green())
                              .arg(tone.blue())
                              .arg(static_cast<int>(opacity * 255)));
      pills->addWidget(text, 0, index++);
    }
    column->addLayout(pills);
  }
}

void VornOffloadProgressBanner::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = qColor(look_.accent);
  glassShape::fillAndStrokeInside(painter, QRectF(rect()), compact_ ? 10 : 11, withAlpha(accent, 0.12),
                                  withAlpha(accent, 0.4));
}

}  // namespace vorn
