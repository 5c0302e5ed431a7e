#include "SorvikApp/Views/Frame/ScanOverlayView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/ScanProgressMonitor.h"
#include "SorvikApp/Views/Frame/ScanProgressPresenter.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QBackingStore>
#include <QConicalGradient>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sorvik {
namespace {

namespace present = scanProgressPresenter;
using shellWidgets::accent;
using shellWidgets::color;
using shellWidgets::ElidedLabel;
using shellWidgets::qs;
using shellWidgets::setTextIfChanged;
using shellWidgets::textLabel;
using vorn::VornGlassTokens;

constexpr double backdropOpacity = 0.97;
constexpr int columnWidth = 660;
constexpr int rowWidth = 740;
constexpr auto frameInterval = std::chrono::milliseconds(16);
constexpr int elapsedWidth = 90;
constexpr int tileValueWidth = (rowWidth - 3 * 12) / 4 - 2 * 12;

// A label whose text changes with every report gets a fixed size: a change
// of its text then asks for no new layout of the overlay, only a repaint.
void fixSize(QLabel& label, int width) { label.setFixedSize(width, label.fontMetrics().height() + 2); }

// Digits that keep their width while they count: the system's sans fonts
// draw tabular digits by default (this Qt sets no font features).
QFont monospacedDigits(double size, QFont::Weight weight) { return vorn::VornFonts::system(size, weight); }

// The ease-out of the overlay's motion: fast at first, settling at the end
// (the cubic Bézier curve through (0, 0), (0.58, 1) and (1, 1)).
QEasingCurve easeOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

// A motion of the overlay from `from` to `to`.
void startMotion(QVariantAnimation& motion, double from, double to, int milliseconds) {
  motion.stop();
  motion.setDuration(std::max(1, milliseconds));
  motion.setStartValue(from);
  motion.setEndValue(to);
  motion.start();
}

}  // namespace

// ---- Fraction ----

ScanFractionWidget::ScanFractionWidget(QWidget* parent) : QWidget(parent), motion_(new QVariantAnimation(this)) {
  motion_->setEasingCurve(easeOut());
  connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shown_ = value.toDouble();
    update();
  });
}

void ScanFractionWidget::setFraction(double fraction, bool animated) {
  fraction = std::isfinite(fraction) ? fraction : 0;
  if (fraction == target_) {
    return;
  }
  target_ = fraction;
  targetChanged();
  if (animated && isVisible()) {
    startMotion(*motion_, shown_, target_, scanOverlayMotion::milliseconds);
    return;
  }
  motion_->stop();
  shown_ = target_;
  update();
}

// ---- Ring ----

ScanRingGauge::ScanRingGauge(QWidget* parent) : ScanFractionWidget(parent) {
  setFixedSize(side, side);
  setAttribute(Qt::WA_TranslucentBackground);
  auto* mark = new vorn::VornBrandMark(28, vorn::VornBrandMarkStyle::currentApp());
  percent_ = textLabel(28, QFont::Bold, Qt::white);
  percent_->setFont(monospacedDigits(28, QFont::Bold));
  percent_->setAlignment(Qt::AlignCenter);
  fixSize(*percent_, side - 2 * static_cast<int>(lineWidth) - 8);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(4);
  layout->addStretch(1);
  layout->addWidget(mark, 0, Qt::AlignHCenter);
  layout->addWidget(percent_, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  targetChanged();
}

void ScanRingGauge::targetChanged() {
  setTextIfChanged(*percent_, QString::number(present::percent(fraction())) + QLatin1Char('%'));
}

QString ScanRingGauge::percentText() const { return percent_->text(); }

QPointF ScanRingGauge::centre() const { return QRectF(rect()).center(); }

double ScanRingGauge::strokeRadius() const { return side / 2.0 - lineWidth / 2; }

void ScanRingGauge::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double r = strokeRadius();
  const QRectF circle(centre().x() - r, centre().y() - r, 2 * r, 2 * r);
  painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08F), lineWidth, Qt::SolidLine, Qt::FlatCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(circle);

  // The arc's colours go round clockwise from the top, evenly spaced over
  // the whole turn: teal, accent, sky blue, accent (so the turn ends in the
  // accent). Qt's conical gradient runs counter-clockwise from its angle:
  // it starts at the top (90°), and a colour at p of the clockwise turn sits
  // at 1 − p.
  const QColor stops[] = {color(present::teal), accent(), color(present::skyBlue), accent()};
  QConicalGradient arcGradient(centre(), 90);
  for (int index = 0; index < 4; ++index) {
    arcGradient.setColorAt(1.0 - index / 3.0, stops[index]);
  }
  const double arc = present::ringArcFraction(shownFraction());
  painter.setPen(QPen(QBrush(arcGradient), lineWidth, Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(arc * 360 * 16)));
}

// ---- Bar ----

ScanProgressBar::ScanProgressBar(QWidget* parent) : ScanFractionWidget(parent) {
  setFixedHeight(10);
  setMaximumWidth(columnWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
}

double ScanProgressBar::fillWidth() const { return present::barFillWidth(width(), shownFraction()); }

void ScanProgressBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.10F));
  painter.drawPath(vorn::glassShape::capsule(QRectF(rect())));
  // The fill from the leading edge, its gradient spread over the fill
  // itself: teal where it starts, sky blue where it ends.
  const double fill = fillWidth();
  const bool fromRight = layoutDirection() == Qt::RightToLeft;
  const QRectF shape(fromRight ? width() - fill : 0, 0, fill, height());
  QLinearGradient gradient(fromRight ? shape.topRight() : shape.topLeft(),
                           fromRight ? shape.topLeft() : shape.topRight());
  gradient.setColorAt(0, color(present::teal));
  gradient.setColorAt(0.5, accent());
  gradient.setColorAt(1, color(present::skyBlue));
  painter.setBrush(gradient);
  painter.drawPath(vorn::glassShape::capsule(shape));
}

// ---- Cards ----

// A pipeline step: its state mark and title, and the detail line; the
// border shows while the step is in progress.
class ScanOverlayView::StepCard : public vorn::VornGlassCard {
 public:
  StepCard() : vorn::VornGlassCard(12, 12, new QWidget) {
    mark_ = new QLabel;
    mark_->setFixedSize(14, 14);
    title_ = textLabel(11, QFont::DemiBold, Qt::white);
    detail_ = textLabel(11, QFont::Normal, color(VornGlassTokens::textSecondary));
    detail_->setFont(monospacedDigits(11, QFont::Normal));
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(mark_);
    header->addWidget(title_, 1);
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addLayout(header);
    column->addWidget(detail_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }

  void display(int64_t index, present::StepState state, const std::string& title, const std::string& detail) {
    setTextIfChanged(*title_, qs(title));
    setTextIfChanged(*detail_, qs(detail));
    if (state == state_ && index == index_) {
      return;
    }
    state_ = state;
    index_ = index;
    const bool waiting = state == present::StepState::waiting;
    shellWidgets::setTextColor(*title_, waiting ? color(VornGlassTokens::textMuted) : QColor(Qt::white));
    shellWidgets::setTextColor(*detail_, state == present::StepState::done ? color(VornGlassTokens::success)
                                                                           : color(VornGlassTokens::textSecondary));
    switch (state) {
      case present::StepState::done:
        shellWidgets::setSymbol(*mark_, "checkmark.circle.fill", 14, color(VornGlassTokens::success));
        break;
      case present::StepState::inProgress:
        mark_->setPixmap(progressMark());
        break;
      case present::StepState::waiting:
        shellWidgets::setSymbol(*mark_, present::stepSymbol(index), 14, color(VornGlassTokens::textMuted));
        break;
    }
    update();
  }

  QString detail() const { return detail_->text(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    vorn::VornGlassCard::paintEvent(event);
    if (state_ == present::StepState::inProgress) {
      QPainter painter(this);
      vorn::glassShape::fillAndStrokeInside(painter, QRectF(rect()), 12, Qt::transparent, accent(0.65), 1.2);
    }
  }

 private:
  // A still three-quarter ring: the step is under way. (No spinning: the
  // overlay repaints only when the scan reports.)
  QPixmap progressMark() const {
    QPixmap pixmap(QSize(14, 14) * devicePixelRatioF());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(Qt::white), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(2.5, 2.5, 9, 9), 90 * 16, -270 * 16);
    return pixmap;
  }

  QLabel* mark_;
  QLabel* title_;
  QLabel* detail_;
  present::StepState state_ = present::StepState::waiting;
  int64_t index_ = 0;
};

class ScanOverlayView::BackgroundCard : public vorn::VornGlassCard {
 public:
  BackgroundCard() : vorn::VornGlassCard(12, 12, new QWidget) {
    title_ = textLabel(11, QFont::DemiBold, color(VornGlassTokens::textPrimary));
    note_ = textLabel(11, QFont::Normal, color(present::skyBlue));
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(shellWidgets::symbolLabel("bolt.horizontal.circle.fill", 14, color(present::skyBlue)));
    header->addWidget(title_, 1);
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addLayout(header);
    column->addWidget(note_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  void display(const std::string& title, const std::string& note) {
    setTextIfChanged(*title_, qs(title));
    setTextIfChanged(*note_, qs(note));
  }
  QString note() const { return note_->text(); }

 private:
  QLabel* title_;
  QLabel* note_;
};

class ScanOverlayView::TelemetryTile : public vorn::VornGlassCard {
 public:
  explicit TelemetryTile(present::Tile tile) : vorn::VornGlassCard(12, 12, new QWidget) {
    label_ = textLabel(11, QFont::Normal, color(VornGlassTokens::textSecondary));
    value_ = textLabel(16, QFont::Bold, Qt::white);
    value_->setFont(monospacedDigits(16, QFont::Bold));
    fixSize(*value_, tileValueWidth);
    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    header->addWidget(shellWidgets::symbolLabel(present::tileSymbol(tile), 11, accent()));
    header->addWidget(label_, 1);
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(header);
    column->addWidget(value_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  void display(const std::string& label, const std::string& value) {
    setTextIfChanged(*label_, qs(label));
    setTextIfChanged(*value_, qs(value));
  }
  QString label() const { return label_->text(); }
  QString value() const { return value_->text(); }

 private:
  QLabel* label_;
  QLabel* value_;
};

// ---- Fade ----

// A picture over the overlay's place, faded out along the overlay's motion:
// over the overlay coming in, what the window showed before; over the place
// of the overlay gone, its ground. Both layers are opaque, so the window
// shows the overlay at 1 − the veil's opacity coming in and at the veil's
// opacity going. It lies right above the overlay (under the layers
// above it), takes no pointer events and no focus, and goes when its fade
// ends or the window changes its size.
class ScanOverlayView::FadeVeil : public QWidget {
 public:
  FadeVeil(ScanOverlayView& overlay, QImage picture, double opacity, bool fadingIn)
      : QWidget(overlay.parentWidget()),
        picture_(std::move(picture)),
        opacity_(opacity),
        fadingIn_(fadingIn),
        fade_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("scanOverlayFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(overlay.geometry());
    // Right above the overlay.
    stackUnder(&overlay);
    overlay.stackUnder(this);
    parentWidget()->installEventFilter(this);
    fade_->setEasingCurve(easeOut());
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      opacity_ = value.toDouble();
      update();
    });
    connect(fade_, &QVariantAnimation::finished, this, &QObject::deleteLater);
    show();
    // What is left of a fade that turned round takes its share of the time.
    startMotion(*fade_, opacity_, 0.0, static_cast<int>(std::lround(scanOverlayMotion::milliseconds * opacity_)));
  }

  QVariantAnimation* fade() const { return fade_; }
  double opacity() const { return opacity_; }
  bool fadesIn() const { return fadingIn_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    const qreal ratio = picture_.devicePixelRatio();
    painter.drawImage(QRectF(event->rect()), picture_,
                      QRectF(QRectF(event->rect()).topLeft() * ratio, QSizeF(event->rect().size()) * ratio));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
      // The picture no longer fits: the window shows what it is now.
      fade_->stop();
      hide();
      deleteLater();
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  QImage picture_;
  double opacity_;
  bool fadingIn_;
  QVariantAnimation* fade_;
};

// ---- Overlay ----

ScanOverlayView::ScanOverlayView(ScanProgressMonitor& monitor, vorn::VornLanguage language,
                                 std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), monitor_(monitor), language_(language), onCancel_(std::move(onCancel)) {
  setObjectName(QStringLiteral("scanOverlay"));
  // Opaque: what lies under it is never painted while it shows.
  setAttribute(Qt::WA_OpaquePaintEvent);

  ring_ = new ScanRingGauge;
  clusterStatus_ = textLabel(12, QFont::DemiBold, accent());
  clusterCapsule_ = new shellWidgets::ShapeBackground(accent(0.14), accent(0.42), vorn::glassShape::capsuleRadius);
  auto* capsuleRow = new QHBoxLayout(clusterCapsule_);
  capsuleRow->setContentsMargins(12, 5, 12, 5);
  capsuleRow->setSpacing(6);
  capsuleRow->addWidget(shellWidgets::symbolLabel("square.stack.3d.up.fill", 12, accent()));
  capsuleRow->addWidget(clusterStatus_);
  title_ = textLabel(24, QFont::Bold, Qt::white);
  title_->setAlignment(Qt::AlignCenter);
  stage_ = textLabel(14, QFont::Medium, accent());
  stage_->setAlignment(Qt::AlignCenter);

  bar_ = new ScanProgressBar;
  auto* path = new ElidedLabel;
  path->setFont(vorn::VornFonts::monospaced(12));
  shellWidgets::setTextColor(*path, color(VornGlassTokens::textSecondary));
  fixSize(*path, columnWidth - 12 - elapsedWidth);
  path_ = path;
  elapsed_ = textLabel(12, QFont::DemiBold, color(VornGlassTokens::textPrimary));
  elapsed_->setFont(monospacedDigits(12, QFont::DemiBold));
  elapsed_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  fixSize(*elapsed_, elapsedWidth);
  auto* progress = new QWidget;
  progress->setMaximumWidth(columnWidth);
  progress->setMinimumWidth(columnWidth);
  auto* progressColumn = shellWidgets::column(progress, 8);
  progressColumn->addWidget(bar_);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(path_, 1);
  pathRow->addSpacing(12);
  pathRow->addWidget(elapsed_);
  progressColumn->addLayout(pathRow);

  pipeline_ = new QWidget;
  pipeline_->setFixedWidth(rowWidth);
  auto* pipelineRow = shellWidgets::row(pipeline_, 12);
  for (StepCard*& step : steps_) {
    step = new StepCard;
    pipelineRow->addWidget(step, 1);
  }
  backgroundCard_ = new BackgroundCard;
  pipelineRow->addWidget(backgroundCard_, 1);

  auto* telemetry = new QWidget;
  telemetry->setFixedWidth(rowWidth);
  auto* telemetryRow = shellWidgets::row(telemetry, 12);
  const present::Tile tiles[] = {present::Tile::items, present::Tile::volume, present::Tile::speed,
                                 present::Tile::elapsed};
  for (int index = 0; index < 4; ++index) {
    tiles_[index] = new TelemetryTile(tiles[index]);
    telemetryRow->addWidget(tiles_[index], 1);
  }

  background_ = new vorn::VornGlassButton("arrow.down.right.and.arrow.up.left", QString());
  cancel_ = new vorn::VornGlassButton("xmark.circle.fill", QString());
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 4, 0, 0);
  buttons->setSpacing(12);
  buttons->addStretch(1);
  buttons->addWidget(background_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);

  auto* heading = new QVBoxLayout;
  heading->setSpacing(8);
  heading->addWidget(clusterCapsule_, 0, Qt::AlignHCenter);
  heading->addWidget(title_, 0, Qt::AlignHCenter);
  heading->addWidget(stage_, 0, Qt::AlignHCenter);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(24);
  column->addStretch(1);
  column->addWidget(ring_, 0, Qt::AlignHCenter);
  column->addLayout(heading);
  column->addWidget(progress, 0, Qt::AlignHCenter);
  column->addWidget(pipeline_, 0, Qt::AlignHCenter);
  column->addWidget(telemetry, 0, Qt::AlignHCenter);
  column->addLayout(buttons);
  column->addStretch(1);

  connect(background_, &QAbstractButton::clicked, this, [this] { monitor_.minimizeOverlay(); });
  connect(cancel_, &QAbstractButton::clicked, this, [this] {
    if (onCancel_) {
      onCancel_();
    }
  });
  refresh_ = new ViewRefresh(*this, [this] { readMonitor(); });
  refresh_->setMinimumInterval(frameInterval);
  refresh_->setRepaintsWholeView(false);
  connect(&monitor_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

void ScanOverlayView::setLanguage(vorn::VornLanguage language) {
  if (language != language_) {
    language_ = language;
    refresh_->runNow();
  }
}

void ScanOverlayView::refresh() { refresh_->runNow(); }

bool ScanOverlayView::wantsToShow() const {
  return present::overlayVisible(monitor_.isScanning.get(), monitor_.showFullScreenOverlay.get());
}

double ScanOverlayView::shownOpacity() const {
  if (veil_) {
    return veil_->fadesIn() ? 1 - veil_->opacity() : veil_->opacity();
  }
  return isHidden() ? 0 : 1;
}

QVariantAnimation* ScanOverlayView::fade() const { return veil_ ? veil_->fade() : nullptr; }

void ScanOverlayView::readMonitor() {
  const ScanProgressMonitor& m = monitor_;
  const bool visible = wantsToShow();
  const bool appearing = visible && isHidden();
  // Its place in the window's layers is the window's.
  if (visible == isHidden() || !testAttribute(Qt::WA_WState_ExplicitShowHide)) {
    if (visible) {
      appear();
    } else {
      // Sent away or called back, it fades; a scan that ended takes it away
      // at once, so that the result it waited for shows in the next frame.
      disappear(m.isScanning.get());
    }
  }
  if (!visible) {
    return;  // nothing else to draw until it shows again
  }
  const vorn::VornLanguage lang = language_;
  const std::optional<ScanProgress>& progress = m.scanProgress.get();
  const double fraction = m.overallFraction.get();

  // Coming into view it shows the fraction of that moment; then the ring and
  // the bar move to each new one.
  ring_->setFraction(fraction, !appearing);
  bar_->setFraction(fraction, !appearing);
  const std::optional<std::string>& cluster = m.clusterStatusText.get();
  clusterCapsule_->setVisible(cluster.has_value());
  setTextIfChanged(*clusterStatus_, cluster ? qs(*cluster) : QString());
  setTextIfChanged(*title_, qs(present::overlayTitle(m.targetName.get(), lang)));
  setTextIfChanged(
      *stage_, qs(present::overlayStageLine(m.stageText.get(), progress ? std::optional(progress->phase) : std::nullopt,
                                            lang)));
  static_cast<ElidedLabel*>(path_)->setFullText(progress ? qs(progress->currentPath) : QString());
  setTextIfChanged(*elapsed_, qs(present::elapsedUnderBar(m.elapsedSeconds.get(), lang)));

  const int64_t totalStages = m.totalStages.get();
  pipeline_->setVisible(present::showsPipeline(totalStages));
  const present::ThirdSlot third = present::thirdSlot(totalStages, m.backgroundNoteText.get());
  const std::map<int64_t, std::string>& summaries = m.stageSummaries.get();
  for (int64_t index = 1; index <= 3; ++index) {
    const present::StepState state = present::stepState(index, m.activeStageIndex.get(), summaries);
    steps_[index - 1]->display(index, state, present::stepTitle(index, lang),
                            present::stepDetail(index, state, summaries, lang));
  }
  steps_[2]->setVisible(third == present::ThirdSlot::stepThree);
  backgroundCard_->setVisible(third == present::ThirdSlot::backgroundNote);
  backgroundCard_->display(present::backgroundCardTitle(lang), m.backgroundNoteText.get().value_or(std::string()));

  const int64_t items = progress ? progress->scannedItems : 0;
  const int64_t bytes = progress ? progress->scannedBytes : 0;
  tiles_[0]->display(present::tileLabel(present::Tile::items, lang), vorn::vornGroupedCount(items, lang));
  tiles_[1]->display(present::tileLabel(present::Tile::volume, lang), vorn::VornByteFormatter::format(bytes, lang));
  tiles_[2]->display(present::tileLabel(present::Tile::speed, lang), present::speedText(m.itemsPerSecond(), lang));
  tiles_[3]->display(present::tileLabel(present::Tile::elapsed, lang),
                  vorn::VornByteFormatter::formatDuration(m.elapsedSeconds.get()));

  const QString backgroundTitle = qs(present::runInBackgroundTitle(lang));
  if (background_->label() != backgroundTitle) {
    background_->setLabel(backgroundTitle);
    background_->setAccessibleName(backgroundTitle);
  }
  const QString cancelTitle = qs(present::cancelScanTitle(lang));
  if (cancel_->label() != cancelTitle) {
    cancel_->setLabel(cancelTitle);
    cancel_->setAccessibleName(cancelTitle);
  }
}

void ScanOverlayView::appear() {
  QWidget* window = parentWidget();
  const bool onScreen = window != nullptr && window->isVisible();
  // A fade out turned round goes on from where it got to.
  double veiled = 1;
  const bool afterAVeil = veil_ != nullptr;
  if (veil_) {
    veiled = veil_->fadesIn() ? veil_->opacity() : 1 - veil_->opacity();
    delete veil_.data();
  }
  QImage beneath = onScreen ? pictureBeneath(afterAVeil) : QImage();
  setVisible(true);
  takeKeys();
  if (onScreen) {
    fadeOver(std::move(beneath), veiled, true);
  }
}

void ScanOverlayView::disappear(bool fading) {
  const bool onScreen = isVisible();
  double veiled = 1;
  if (veil_) {
    veiled = veil_->fadesIn() ? 1 - veil_->opacity() : veil_->opacity();
    delete veil_.data();
  }
  // Its kept ground, faded out: what it showed on it goes at once. (A
  // picture of the whole overlay would be drawn anew here, 3–9 ms; the
  // ground is at hand.)
  const QImage ground = onScreen && fading ? backdrop_.toImage() : QImage();
  giveKeysBack();
  setVisible(false);
  if (!ground.isNull()) {
    fadeOver(ground, veiled, false);
  }
}

QImage ScanOverlayView::pictureBeneath(bool afterAVeil) {
  QWidget* window = parentWidget();
  const qreal ratio = devicePixelRatioF();
  // The window's last frame, the overlay hidden, is at hand in its backing
  // store: copied from there, nothing beneath is drawn again. Drawing every
  // layer again took 25-36 ms of the processor while a folder was chosen,
  // and laid out there, in the same event, whatever waited for its next
  // frame. A frame with a fading veil in it shows more than the layers: they
  // are drawn then, as when the window has no frame yet.
  if (QWidget* top = window->window(); !afterAVeil && top->windowHandle() != nullptr &&
                                         top->windowHandle()->isExposed() && top->backingStore() != nullptr) {
    const auto* frame = dynamic_cast<const QImage*>(top->backingStore()->paintDevice());
    const QRect place(window->mapTo(top, QPoint(0, 0)), window->size());
    const QRect stored = QRectF(QPointF(place.topLeft()) * ratio, QSizeF(place.size()) * ratio).toRect();
    if (frame != nullptr && !stored.isEmpty() && qFuzzyCompare(frame->devicePixelRatio(), ratio) &&
        frame->rect().contains(stored)) {
      // Into a picture kept from one showing to the next, and handed on as
      // it is: a new one of the window's size (a pixmap made of it is one
      // more) is megabytes of fresh pages, each faulted in as it is first
      // written (10 ms and more on a virtual machine).
      if (beneath_.size() != stored.size() || beneath_.format() != frame->format()) {
        beneath_ = QImage(stored.size(), frame->format());
      }
      const qsizetype rowBytes = static_cast<qsizetype>(stored.width()) * frame->depth() / 8;
      for (int row = 0; row < stored.height(); ++row) {
        std::memcpy(beneath_.scanLine(row), frame->constScanLine(stored.top() + row) + stored.left() * frame->depth() / 8,
                    static_cast<size_t>(rowBytes));
      }
      beneath_.setDevicePixelRatio(ratio);
      return beneath_;
    }
  }
  QImage picture(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  // The layers under the overlay, bottom to top.
  for (QObject* child : window->children()) {
    if (child == this) {
      break;
    }
    auto* layer = qobject_cast<QWidget*>(child);
    if (layer != nullptr && !layer->isWindow() && layer->isVisible()) {
      layer->render(&painter, layer->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
  }
  return picture;
}

void ScanOverlayView::fadeOver(QImage picture, double opacity, bool fadingIn) {
  if (opacity <= 0) {
    return;
  }
  veil_ = new FadeVeil(*this, std::move(picture), std::min(opacity, 1.0), fadingIn);
}

void ScanOverlayView::takeKeys() {
  QWidget* focused = window()->focusWidget();
  focusBefore_ = focused != nullptr && focused != this && !isAncestorOf(focused) ? focused : nullptr;
  background_->setFocus(focusPlace::movedFocusReason());
  // What lies under the overlay takes neither keys, nor focus, nor
  // shortcuts while it shows.
  for (QObject* child : parentWidget()->children()) {
    if (child == this) {
      break;
    }
    auto* layer = qobject_cast<QWidget*>(child);
    if (layer != nullptr && !layer->isWindow() && layer->isEnabled()) {
      layer->setEnabled(false);
      madeInert_.emplace_back(layer);
    }
  }
}

void ScanOverlayView::giveKeysBack() {
  for (const QPointer<QWidget>& layer : madeInert_) {
    if (layer) {
      layer->setEnabled(true);
    }
  }
  madeInert_.clear();
  QWidget* focused = window()->focusWidget();
  const bool holdsFocus = focused != nullptr && (focused == this || isAncestorOf(focused));
  QWidget* before = focusBefore_;
  focusBefore_ = nullptr;
  if (!holdsFocus) {
    return;
  }
  // Where the focus was, if it can still take it; else into what took its
  // place, never on to the window's first control.
  if (before != nullptr && before->isEnabled() && before->isVisibleTo(window()) &&
      before->focusPolicy() != Qt::NoFocus) {
    before->setFocus(focusPlace::movedFocusReason());
  } else if (QWidget* place = focusPlace::replacement(before, focusArea_ ? focusArea_() : nullptr)) {
    place->setFocus(focusPlace::movedFocusReason());
  }
}

bool ScanOverlayView::focusNextPrevChild(bool next) {
  QWidget* focused = window()->focusWidget();
  if (isHidden() || focused == nullptr || !isAncestorOf(focused)) {
    return QWidget::focusNextPrevChild(next);
  }
  // Tab goes round the overlay's own buttons, never to what lies under it.
  QList<QWidget*> stops;
  for (QWidget* button : {static_cast<QWidget*>(background_), static_cast<QWidget*>(cancel_)}) {
    if (button->isVisibleTo(this) && button->isEnabled()) {
      stops.append(button);
    }
  }
  if (stops.isEmpty()) {
    return false;
  }
  const qsizetype at = stops.indexOf(focused);
  const qsizetype count = stops.size();
  const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
  stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

QString ScanOverlayView::titleText() const { return title_->text(); }
QString ScanOverlayView::stageText() const { return stage_->text(); }
QString ScanOverlayView::pathText() const { return static_cast<const ElidedLabel*>(path_)->fullText(); }
QString ScanOverlayView::elapsedText() const { return elapsed_->text(); }

QList<QWidget*> ScanOverlayView::pipelineCards() const {
  QList<QWidget*> cards;
  if (!pipeline_->isVisibleTo(const_cast<ScanOverlayView*>(this))) {
    return cards;
  }
  for (QWidget* card : {static_cast<QWidget*>(steps_[0]), static_cast<QWidget*>(steps_[1]),
                        static_cast<QWidget*>(steps_[2]), static_cast<QWidget*>(backgroundCard_)}) {
    if (card->isVisibleTo(pipeline_)) {
      cards.append(card);
    }
  }
  return cards;
}

QString ScanOverlayView::stepDetailText(int index) const {
  if (index == 3 && backgroundCard_->isVisibleTo(pipeline_)) {
    return backgroundCard_->note();
  }
  return index >= 1 && index <= 3 ? steps_[index - 1]->detail() : QString();
}

QString ScanOverlayView::tileValue(int index) const {
  return index >= 0 && index < 4 ? tiles_[index]->value() : QString();
}

QString ScanOverlayView::tileLabel(int index) const {
  return index >= 0 && index < 4 ? tiles_[index]->label() : QString();
}

void ScanOverlayView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  backdrop_ = QPixmap();
}

void ScanOverlayView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A picture of the whole window (4 MiB at 1280 × 800) that nothing shows
  // until the next scan, which draws it again.
  backdrop_ = QPixmap();
}

void ScanOverlayView::paintEvent(QPaintEvent* event) {
  ++paintCount_;
  // The backdrop is drawn once per size and kept, finished: a progress
  // report repaints only the few pixels that changed, and every paint is a
  // copy of the kept picture.
  const qreal pixelRatio = devicePixelRatioF();
  if (backdrop_.size() != size() * pixelRatio) {
    backdrop_ = QPixmap(size() * pixelRatio);
    backdrop_.setDevicePixelRatio(pixelRatio);
    QPainter backdrop(&backdrop_);
    vorn::VornGroundBackground::paint(backdrop, QRectF(rect()), vorn::VornProductPalette::deepEmerald,
                                      layoutDirection() == Qt::RightToLeft);
    // The ground at 97 % over the darkest of its colours: the overlay
    // covers the window entirely.
    backdrop.setOpacity(1 - backdropOpacity);
    backdrop.fillRect(rect(), Qt::black);
  }
  QPainter painter(this);
  painter.drawPixmap(event->rect(), backdrop_, QRectF(QRectF(event->rect()).topLeft() * pixelRatio,
                                                       QSizeF(event->rect().size()) * pixelRatio));
}

}  // namespace sorvik

#include "moc_ScanOverlayView.cpp"
