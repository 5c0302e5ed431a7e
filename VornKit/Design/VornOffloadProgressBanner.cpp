/*
 * Shows one state of an offload as a tinted banner: a header row, a bar, an optional detail line
 * and, unless compact, a grid of step pills. The constructor has offloadBannerLook() turn the
 * progress into texts, an accent colour and the choice of controls, then builds the child widgets
 * from that; the bar alone takes its fraction straight from the progress. The bar and the pills
 * paint from values fixed when they are made, while the detail line breaks its text anew when its
 * size changes. The banner itself paints just the background behind them.
 */
#include "VornKit/Design/VornOffloadProgressBanner.h"

#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornAdaptiveGrid.h"
#include "VornKit/Design/VornBadgeLabel.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Design/VornViewParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorn {
namespace {
using viewParts::qs;

// The progress bar: a faint track and a gradient fill, not clamped.
class OffloadBar : public QWidget {
 public:
  // The height is fixed by the caller and the width comes from the layout, so the length of the
  // fill is worked out at each paint.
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
    // Half the height as radius gives round ends at either bar height.
    const double radius = height() / 2.0;
    painter.setBrush(QColor(255, 255, 255, 26));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    // A fill past the track is seen only up to the track's end; one far
    // past it is drawn four tracks long, which looks the same and keeps
    // the painter's coordinates finite.
    const double fill = std::min(offloadBarFillWidth(fraction_, width()), 4.0 * width());
    // The gradient runs over the fill, not the track. With a track of 200 and a fill of 260, the
    // track's end lies at 200 / 260 = 0.77 of the gradient, so the opacity seen there is about
    // 0.94 and not yet 1.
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

// The detail line: at most `maxLines` lines of the banner's width, the last
// one cut short with "…" when the text goes on. Its label text is what it
// shows; the whole detail is its accessible name.
class OffloadDetail : public QLabel {
 public:
  OffloadDetail(QString text, const QFont& font, const QColor& color, int maxLines)
      : full_(std::move(text)), maxLines_(maxLines) {
    setObjectName(QStringLiteral("offloadDetail"));
    // Set before linesAt() is first called below, which measures with the label's font.
    setFont(font);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
    setAccessibleName(full_);
    setToolTip(full_);
    // The width of the text is ignored, so a long detail cannot widen the banner; the height is
    // asked for through heightForWidth() instead.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A provisional width, as the layout has not given the label one yet; resizeEvent() breaks the
    // text again at the real width.
    setText(linesAt(400).join(QLatin1Char('\n')));
  }

  bool hasHeightForWidth() const override { return true; }
  // Counts the lines the text would take at that width, which the layout may ask before the label
  // has it. Two lines with a spacing of 14 need 28; no lines at all still take the room of one.
  int heightForWidth(int width) const override {
    return static_cast<int>(std::max<qsizetype>(1, linesAt(width).size())) * QFontMetrics(font()).lineSpacing();
  }
  QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).lineSpacing()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Broken from the whole detail, not from the text shown, so a banner that grows wider gets
    // back words that were cut.
    const QString shown = linesAt(width()).join(QLatin1Char('\n'));
    // Setting a label's text can make the layout run again, so the same text is not set twice.
    if (shown != text()) {
      setText(shown);
    }
  }

 private:
  // Lets QTextLayout find the breaks for all lines but the last allowed one, which takes the whole
  // rest of the text and is elided. With two lines allowed and a text that would fill four, the
  // first is a normal line and the second starts where the first ended and is cut with "…". With
  // one line allowed the whole detail goes through the eliding at once. A text that ends sooner
  // gives fewer lines.
  QStringList linesAt(int width) const {
    QStringList lines;
    const QFontMetrics metrics(font());
    QTextLayout layout(full_, font());
    layout.beginLayout();
    for (int index = 0; index < maxLines_; ++index) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) {
        break;
      }
      // A line has no settled length until it has a width, so this comes before textLength() is
      // read.
      line.setLineWidth(width);
      if (index == maxLines_ - 1) {
        // Whatever is left goes on the last line, cut at its end.
        lines << metrics.elidedText(full_.mid(line.textStart()).simplified(), Qt::ElideRight, width);
        break;
      }
      lines << full_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
  }

  QString full_;
  int maxLines_;
};

// One step's pill: its symbol and title centred on a capsule of the
// state's colour, as wide as its grid cell.
class OffloadStepPill : public QWidget {
 public:
  OffloadStepPill(const VornOffloadStepPill& pill, QColor tone) : tone_(std::move(tone)) {
    setObjectName(QStringLiteral("offloadStepPill"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Worked out now and kept, as `pill` is a reference that paintEvent() cannot rely on.
    fill_ = offloadStepFillOpacity(pill);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(7, 3, 7, 3);
    row->setSpacing(4);
    // This stretch and the equal one after the title share the spare width, which keeps symbol and
    // title centred in a wide cell.
    row->addStretch(1);
    const QFont font = VornFonts::system(
        9.5, pill.state == VornOffloadStepState::pending ? QFont::Normal : QFont::DemiBold);
    // The symbol is as high as a line of the title's font, so the two keep their proportion if the
    // font changes.
    const int side = QFontMetrics(font).height();
    // Made without a parent: adding it to the row, which is already the pill's layout, makes the
    // pill its owner.
    symbol_ = new QLabel;
    symbol_->setObjectName(QStringLiteral("offloadStepSymbol"));
    symbolName_ = offloadStepSymbol(pill.state);
    symbol_->setPixmap(VornSymbolIcon::pixmap(symbolName_, side, tone_, devicePixelRatioF()));
    row->addWidget(symbol_);
    title_ = viewParts::textLabel(qs(pill.title), font, tone_);
    title_->setObjectName(QStringLiteral("offloadStep"));
    row->addWidget(title_);
    row->addStretch(1);
  }

  std::string_view symbolName() const { return symbolName_; }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(tone_, fill_));
    const double radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
  }

 private:
  QColor tone_;
  double fill_ = 0;
  // A view, not a copy: the name offloadStepSymbol() returns has to outlive the pill.
  std::string_view symbolName_;
  QLabel* symbol_ = nullptr;
  QLabel* title_ = nullptr;
};

}  // namespace

// offloadBannerLook() is told whether the two callbacks exist, and the click handlers below call
// them unchecked. A button may therefore be offered only when its callback was given.
VornOffloadProgressBanner::VornOffloadProgressBanner(TindleOffloadLiveProgress progress, VornLanguage language,
                                                     bool compact, std::function<void()> onCancel,
                                                     std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), look_(offloadBannerLook(progress, language, bool(onCancel), bool(onDismiss))),
      compact_(compact) {
  setObjectName(QStringLiteral("offloadBanner"));
  setAttribute(Qt::WA_TranslucentBackground);
  const QColor accent = qColor(look_.accent);
  // Compact as a number, for sizes that differ by a fixed step: the badge font is 9.5 - 0.5 = 9
  // when compact and 9.5 otherwise.
  const double c = compact ? 1 : 0;
  auto* column = new QVBoxLayout(this);
  column->setSpacing(compact ? 6 : 8);
  column->setContentsMargins(compact ? 10 : 14, compact ? 8 : 10, compact ? 10 : 14, compact ? 8 : 10);

  // The widgets put in the header have no parent until addLayout() below joins it to the column;
  // from then on the banner owns them.
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  // The spinner is 16 in both layouts, while the seal shrinks from 14 to 12 when compact. The seal
  // has the success colour whatever the accent is.
  if (look_.showsSpinner) {
    header->addWidget(new VornActivitySpinner(16, accent));
  } else {
    auto* seal = new QLabel;
    seal->setObjectName(QStringLiteral("offloadSeal"));
    const int side = compact ? 12 : 14;
    seal->setPixmap(VornSymbolIcon::pixmap("checkmark.seal.fill", side, qColor(VornGlassTokens::success),
                                           devicePixelRatioF()));
    header->addWidget(seal);
  }
  auto* badge = new VornBadgeLabel(withAlpha(accent, 0.24), 7);
  badge->setFont(VornFonts::monospaced(9.5 - 0.5 * c, QFont::Bold));
  badge->setText(qs(look_.badge));
  viewParts::setTextColor(*badge, accent);
  badge->setObjectName(QStringLiteral("offloadBadge"));
  badge->setContentsMargins(6, 2, 6, 2);
  header->addWidget(badge);
  header->addWidget(viewParts::textLabel(qs(look_.phaseTitle), VornFonts::system(compact ? 11 : 12.5, QFont::DemiBold),
                                         qColor(VornGlassTokens::textPrimary)));
  // Takes up the spare width, which pushes the byte count, the percentage and the button to the
  // far end.
  header->addStretch(1);
  if (look_.byteProgress) {
    header->addWidget(viewParts::textLabel(qs(*look_.byteProgress),
                                           VornFonts::monospaced(compact ? 9.5 : 10.5, QFont::DemiBold),
                                           qColor(VornGlassTokens::textSecondary)));
  }
  auto* percent =
      viewParts::textLabel(qs(look_.percent), VornFonts::monospaced(compact ? 10.5 : 11.5, QFont::Bold), accent);
  percent->setObjectName(QStringLiteral("offloadPercent"));
  header->addWidget(percent);
  // At most one button is shown; if both are offered, cancelling wins.
  if (look_.offersCancel) {
    auto* cancel = new VornGlassButton(QString::fromStdString(look_.cancelText));
    cancel->setObjectName(QStringLiteral("offloadCancel"));
    cancel->setAccessibleName(QString::fromStdString(look_.cancelText));
    // The callback is copied into the handler, as the constructor's parameter is gone by the time
    // of a click.
    connect(cancel, &QAbstractButton::clicked, this, [onCancel] { onCancel(); });
    header->addWidget(cancel);
  } else if (look_.offersDismiss) {
    auto* dismiss = new QToolButton;
    dismiss->setObjectName(QStringLiteral("offloadDismiss"));
    dismiss->setAutoRaise(true);
    dismiss->setIcon(VornSymbolIcon::icon("xmark", qColor(VornGlassTokens::textMuted)));
    dismiss->setAccessibleName(QString::fromStdString(look_.dismissText));
    dismiss->setToolTip(dismiss->accessibleName());
    connect(dismiss, &QAbstractButton::clicked, this, [onDismiss] { onDismiss(); });
    header->addWidget(dismiss);
  }
  column->addLayout(header);
  column->addWidget(new OffloadBar(progress.fractionCompleted, accent, compact ? 5 : 7));
  // Without a detail no widget is added, so the column keeps no empty line or extra spacing for
  // it.
  if (look_.detail) {
    // Two lines at most in the compact layout, one in the full.
    column->addWidget(new OffloadDetail(QString::fromStdString(*look_.detail),
                                        VornFonts::monospaced(compact ? 9.5 : 10.5),
                                        qColor(VornGlassTokens::textSecondary), compact ? 2 : 1));
  }
  // The compact layout leaves the steps out altogether.
  if (!compact) {
    // As many columns of at least 135 pixels as the banner's width holds.
    auto* pills = new VornAdaptiveGrid(pillMinimumWidth, 6);
    pills->setObjectName(QStringLiteral("offloadSteps"));
    for (const VornOffloadStepPill& pill : look_.pills) {
      // The current step shares the banner's accent, so it matches the bar and the badge; a step
      // neither done nor current is muted.
      const QColor tone = pill.state == VornOffloadStepState::done      ? qColor(VornGlassTokens::success)
                          : pill.state == VornOffloadStepState::current ? accent
                                                                        : qColor(VornGlassTokens::textMuted);
      pills->addCard(new OffloadStepPill(pill, tone));
    }
    column->addWidget(pills);
  }
}

// Uses `look_` and `compact_`, kept from the constructor for this. Fill and border are the same
// accent at opacities 0.12 and 0.4, so the border stands out from the fill and what lies behind
// the banner shows through both.
void VornOffloadProgressBanner::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = qColor(look_.accent);
  glassShape::fillAndStrokeInside(painter, QRectF(rect()), compact_ ? 10 : 11, withAlpha(accent, 0.12),
                                  withAlpha(accent, 0.4));
}

}  // namespace vorn

#include "moc_VornOffloadProgressBanner.cpp"
