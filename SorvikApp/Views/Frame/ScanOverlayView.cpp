#include "SorvikApp/Views/Frame/ScanOverlayView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/ScanProgressMonitor.h"
#include "SorvikApp/Views/Frame/ScanProgressPresenter.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QConicalGradient>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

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

}  // namespace

// ---- Ring ----

ScanRingGauge::ScanRingGauge(QWidget* parent) : QWidget(parent) {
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
  setFraction(0);
}

void ScanRingGauge::setFraction(double fraction) {
  fraction = std::isfinite(fraction) ? fraction : 0;
  setTextIfChanged(*percent_, QString::number(present::percent(fraction)) + QLatin1Char('%'));
  if (fraction != fraction_) {
    fraction_ = fraction;
    update();
  }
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

  // Qt turns counter-clockwise from three o'clock; the arc starts at the top
  // and grows clockwise, so the gradient's stops run backwards from 90°.
  // Clockwise from the top: teal, accent, sky blue, accent.
  QConicalGradient clockwise(centre(), 90);
  clockwise.setColorAt(0.0, color(present::teal));
  clockwise.setColorAt(0.25, accent());
  clockwise.setColorAt(0.5, color(present::skyBlue));
  clockwise.setColorAt(0.75, accent());
  clockwise.setColorAt(1.0, color(present::teal));
  // Reverse the stops: a stop at p counter-clockwise is 1 − p clockwise.
  QConicalGradient arcGradient(centre(), 90);
  for (const QGradientStop& stop : clockwise.stops()) {
    arcGradient.setColorAt(1.0 - stop.first, stop.second);
  }
  const double arc = present::ringArcFraction(fraction_);
  painter.setPen(QPen(QBrush(arcGradient), lineWidth, Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(arc * 360 * 16)));
}

// ---- Bar ----

ScanProgressBar::ScanProgressBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(10);
  setMaximumWidth(columnWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
}

void ScanProgressBar::setFraction(double fraction) {
  fraction = std::isfinite(fraction) ? fraction : 0;
  if (fraction != fraction_) {
    fraction_ = fraction;
    update();
  }
}

double ScanProgressBar::fillWidth() const { return present::barFillWidth(width(), fraction_); }

void ScanProgressBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.10F));
  painter.drawPath(vorn::glassShape::capsule(QRectF(rect())));
  QLinearGradient fill(0, 0, width(), 0);
  fill.setColorAt(0, color(present::teal));
  fill.setColorAt(0.5, accent());
  fill.setColorAt(1, color(present::skyBlue));
  painter.setBrush(fill);
  painter.drawPath(vorn::glassShape::capsule(QRectF(0, 0, fillWidth(), height())));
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

void ScanOverlayView::readMonitor() {
  const ScanProgressMonitor& m = monitor_;
  const bool visible = wantsToShow();
  if (visible == isHidden() || !testAttribute(Qt::WA_WState_ExplicitShowHide)) {
    setVisible(visible);  // its place in the window's layers is the window's
  }
  if (!visible) {
    return;  // nothing else to draw until it shows again
  }
  const vorn::VornLanguage lang = language_;
  const std::optional<ScanProgress>& progress = m.scanProgress.get();
  const double fraction = m.overallFraction.get();

  ring_->setFraction(fraction);
  bar_->setFraction(fraction);
  const std::optional<std::string>& cluster = m.clusterStatusText.get();
  clusterCapsule_->setVisible(cluster.has_value());
  setTextIfChanged(*clusterStatus_, cluster ? qs(*cluster) : QString());
  setTextIfChanged(*title_, qs(present::overlayTitle(m.targetName.get(), lang)));
  setTextIfChanged(
      *stage_, qs(present::overlayStageLine(m.stageText.get(), progress ? std::optional(progress->phase) : std::nullopt,
                                            lang)));
  static_cast<ElidedLabel*>(path_)->setFullText(progress ? qs(progress->currentPath) : QString());
  setTextIfChanged(*elapsed_, qs(present::elapsedUnderBar(m.elapsedSeconds.get())));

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
  tiles_[1]->display(present::tileLabel(present::Tile::volume, lang), vorn::VornByteFormatter::format(bytes));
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
