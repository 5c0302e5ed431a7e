/*
 * Builds the pill's widgets once, then keeps them matched to the monitor. The monitor's change
 * signal goes to a ViewRefresh, which runs readMonitor; that one method sets visibility, ring,
 * texts, tooltips and border, touching mostly what differs. Clicks go the other way: the body asks
 * the monitor for its phase and picks an action, while the cancel button calls its callback. The
 * capsule is painted by the pill itself, beneath a body that draws nothing.
 */
#include "SorvikApp/Views/Frame/LiveScanPill.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/ScanProgressMonitor.h"
#include "SorvikApp/Views/Frame/ScanProgressPresenter.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace sorvik {
namespace {

namespace present = scanProgressPresenter;
using shellWidgets::color;
using shellWidgets::qs;
using shellWidgets::setTextIfChanged;

// Spacing between refreshes: 16 ms allows about 62 a second, however often the monitor signals.
constexpr auto frameInterval = std::chrono::milliseconds(16);
// The two lines keep one width for the whole scan (the toolbar does not
// shift as texts change); a long stage text is cut at the end.
constexpr int statusWidth = 200;

}  // namespace

// The body is the button; its labels let the click through to it.
class LiveScanPill::Body : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;
  // Both hints dereference layout(), so the body must have its row before anything asks for its
  // size.
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }

 protected:
  // QAbstractButton leaves paintEvent pure virtual, so it must be defined; left empty, it lets the
  // pill's capsule show behind the labels.
  void paintEvent(QPaintEvent* /*event*/) override {}
};

// The small determinate circle: a track and the arc of the fraction.
class LiveScanPill::Indicator : public QWidget {
 public:
  Indicator() {
    setFixedSize(18, 18);
    setAttribute(Qt::WA_TranslucentBackground);
  }
  void setFraction(double fraction) {
    if (fraction != fraction_) {
      fraction_ = fraction;
      update();
    }
  }
  double fraction() const { return fraction_; }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(3, 3, 12, 12);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.2F), 2.4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(shellWidgets::accent(), 2.4, Qt::SolidLine, Qt::FlatCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: 90 * 16 starts
    // at the top and the minus sign runs clockwise. A fraction of 0.25 gives a span of -1440, a
    // quarter turn. The clamp draws the initial -1 as an empty arc.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(std::clamp(fraction_, 0.0, 1.0) * 360 * 16)));
  }

 private:
  // Outside 0 to 1, so even a first fraction of 0 counts as a change.
  double fraction_ = -1;
};

LiveScanPill::LiveScanPill(ScanProgressMonitor& monitor, vorn::VornLanguage language,
                           std::function<void()> onTapBackgroundPhase, std::function<void()> onCancel,
                           QWidget* parent)
    : QWidget(parent),
      monitor_(monitor),
      language_(language),
      onTapBackgroundPhase_(std::move(onTapBackgroundPhase)),
      onCancel_(std::move(onCancel)) {
  setObjectName(QStringLiteral("liveScanPill"));
  setAttribute(Qt::WA_TranslucentBackground);
  body_ = new Body;
  body_->setCursor(Qt::PointingHandCursor);
  indicator_ = new Indicator;
  status_ = shellWidgets::textLabel(11, QFont::DemiBold, Qt::white);
  status_->setFixedSize(statusWidth, status_->fontMetrics().height() + 1);
  counts_ = shellWidgets::textLabel(11, QFont::Normal, shellWidgets::accent());
  counts_->setFixedSize(statusWidth, counts_->fontMetrics().height() + 1);
  auto* lines = new QVBoxLayout;
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(1);
  lines->addWidget(status_);
  lines->addWidget(counts_);
  auto* bodyRow = shellWidgets::row(body_, 8);
  bodyRow->addWidget(indicator_);
  bodyRow->addLayout(lines);
  cancel_ = new shellWidgets::SymbolButton("xmark.circle.fill", 14, color(vorn::VornGlassTokens::textSecondary));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(8);
  row->addWidget(body_);
  row->addWidget(cancel_);

  // The phase is read at the click, not when connecting, so one connection serves the whole scan.
  connect(body_, &QAbstractButton::clicked, this, [this] {
    if (monitor_.isBackgroundPhase.get()) {
      if (onTapBackgroundPhase_) {
        onTapBackgroundPhase_();
      }
    } else {
      monitor_.expandOverlay();
    }
  });
  connect(cancel_, &QAbstractButton::clicked, this, [this] {
    if (onCancel_) {
      onCancel_();
    }
  });
  refresh_ = new ViewRefresh(*this, [this] { readMonitor(); });
  refresh_->setMinimumInterval(frameInterval);
  refresh_->setRepaintsWholeView(false);
  connect(&monitor_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // Must stay last: readMonitor uses the labels, indicator and both buttons created above.
  refresh_->runNow();
}

// The monitor does not signal a language change, so the texts are read again at once.
void LiveScanPill::setLanguage(vorn::VornLanguage language) {
  if (language != language_) {
    language_ = language;
    refresh_->runNow();
  }
}

void LiveScanPill::refresh() { refresh_->runNow(); }

bool LiveScanPill::wantsToShow() const {
  return present::pillVisible(monitor_.isScanning.get(), monitor_.showFullScreenOverlay.get(),
                              monitor_.scanProgress.get().has_value());
}

void LiveScanPill::readMonitor() {
  const bool visible = wantsToShow();
  // The two being equal means the state is wrong: wanted but hidden, or unwanted but not hidden. A
  // new child widget already counts as hidden, yet Qt would show it along with its parent unless
  // it was hidden explicitly; the attribute test forces that first call.
  if (visible == isHidden() || !testAttribute(Qt::WA_WState_ExplicitShowHide)) {
    setVisible(visible);
  }
  if (!visible) {
    return;
  }
  const ScanProgressMonitor& m = monitor_;
  // Relies on pillVisible having refused when scanProgress holds no value.
  const ScanProgress& progress = *m.scanProgress.get();
  indicator_->setFraction(m.overallFraction.get());
  const QString status = qs(present::pillStatusLine(m.overallFraction.get(), m.clusterStatusText.get(),
                                                    m.stageText.get(), progress.phase, language_));
  // Kept whole for statusText(), since the label may hold only the elided text.
  fullStatus_ = status;
  setTextIfChanged(*status_, status_->fontMetrics().elidedText(status, Qt::ElideRight, statusWidth));
  setTextIfChanged(*counts_, qs(present::pillCountsLine(progress, language_)));
  const bool background = m.isBackgroundPhase.get();
  const QString tooltip = qs(present::pillBodyTooltip(background, language_));
  if (body_->toolTip() != tooltip) {
    body_->setToolTip(tooltip);
    body_->setAccessibleName(tooltip);
  }
  const QString cancelTip = qs(present::pillCancelTooltip(language_));
  if (cancel_->toolTip() != cancelTip) {
    cancel_->setToolTip(cancelTip);
    cancel_->setAccessibleName(cancelTip);
  }
  // The border is the only varying part of the pill's own painting, so only its change calls
  // update() here.
  const QColor border = color(present::pillBorderColor(background));
  if (border != border_) {
    border_ = border;
    update();
  }
}

// Defined here because converting Body to its base needs the complete class, which the header only
// declares.
QAbstractButton* LiveScanPill::body() const { return body_; }
QString LiveScanPill::statusText() const { return fullStatus_; }
QString LiveScanPill::countsText() const { return counts_->text(); }
double LiveScanPill::indicatorFraction() const { return indicator_->fraction(); }
QColor LiveScanPill::borderColor() const { return border_; }

void LiveScanPill::paintEvent(QPaintEvent* /*event*/) {
  ++paintCount_;
  QPainter painter(this);
  vorn::glassShape::fillAndStrokeInside(painter, QRectF(rect()), vorn::glassShape::capsuleRadius,
                                        QColor::fromRgbF(0, 0, 0, 0.45F), border_);
}

}  // namespace sorvik

#include "moc_LiveScanPill.cpp"
