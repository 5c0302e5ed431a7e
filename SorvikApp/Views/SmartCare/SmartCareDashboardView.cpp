/*
 * Builds the dashboard's widgets once and afterwards only writes new values into them. The
 * constructor lays out the notice, the hero card, the pillar grid and the storage and history
 * cards; readViewModel then takes the state from the view model, lets the SmartCarePresenter
 * functions turn it into texts, colours and fractions, and shows or hides the parts. Changes
 * signalled by the view model or its monitor arrive through ViewRefresh, and clicks go back as
 * calls on the view model. The make functions have to run before the first refresh, which uses the
 * pointers they set without checking them.
 */
#include "SorvikApp/Views/SmartCare/SmartCareDashboardView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/Scanner/VolumeTelemetryService.h"
#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QAbstractButton>
#include <QConicalGradient>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace smartCareParts {
namespace {

namespace style = PanelStyle;
namespace care = SmartCarePresenter;
using shellWidgets::cardLabel;
using shellWidgets::column;
using shellWidgets::qs;
using shellWidgets::row;
using shellWidgets::ShapeBackground;
using shellWidgets::showIf;
using shellWidgets::SymbolButton;
using vorn::VornGlassTokens;

// A whole card that is one plain button: a click anywhere on it counts.
class PillarCardButton final : public QAbstractButton {
 public:
  explicit PillarCardButton(QWidget* card, QWidget* parent = nullptr) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so pressing a card with the mouse does not
    // bring up the focus outline.
    setFocusPolicy(Qt::TabFocus);
    auto* layout = column(this, 0);
    layout->addWidget(card);
    // The card covers the whole button and would receive the mouse events itself; with this
    // attribute they go to the button under it, which then emits clicked.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    // A layout answers -1 when none of its items has a height that depends on the width; the size
    // hint's height stands in for it then.
    const int height = layout()->heightForWidth(width);
    return height >= 0 ? height : sizeHint().height();
  }

 protected:
  // QAbstractButton leaves painting to its subclasses. The card is a child widget and paints
  // itself, so only the focus outline is drawn here, moved in by one pixel so that the 1.5 pixel
  // pen is not cut off at the edge.
  void paintEvent(QPaintEvent* /*event*/) override {
    if (hasFocus()) {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(style::accent(), 1.5));
      painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
  }
};

// Puts a label, and after it an optional second widget, into a filled shape. The shape is always a
// ShapeBackground although the return type is QWidget; SmartCareHeroCard casts the result back and
// depends on that.
QWidget* capsule(const QColor& fill, QLabel* text, QWidget* extra = nullptr) {
  auto* shape = new ShapeBackground(fill, Qt::transparent, -1);
  auto* layout = row(shape, 5);
  layout->setContentsMargins(8, 3, 8, 3);
  layout->addWidget(text);
  if (extra) {
    layout->addWidget(extra);
  }
  // Fixed both ways, so a layout keeps the capsule at its size hint instead of stretching the fill
  // beyond its text.
  shape->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return shape;
}

}  // namespace
}  // namespace smartCareParts

using namespace smartCareParts;

// ---- CapsuleBar ----

CapsuleBar::CapsuleBar(int height, QColor track, QWidget* parent)
    : QWidget(parent), height_(height), track_(track) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Keeps fraction_ within 0 to 1, which paintEvent relies on when it multiplies the track's width:
// 1.2 becomes 1, and a value that is not finite, such as the result of 0.0 / 0.0, becomes 0. The
// test has to come before the clamp, since clamping a NaN does not give a usable number. A call
// that changes neither fraction nor colour causes no repaint.
void CapsuleBar::setValue(double fraction, const QColor& fill) {
  const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  if (clamped == fraction_ && fill == fill_) {
    return;
  }
  fraction_ = clamped;
  fill_ = fill;
  update();
}

void CapsuleBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF track(rect());
  // Half the height makes the ends round: a bar 6 pixels high gets a radius of 3.
  const double radius = track.height() / 2;
  painter.setBrush(track_);
  painter.drawRoundedRect(track, radius, radius);
  // At 0 only the track is drawn. Otherwise the fill starts at the left edge; 0.25 of a track 200
  // pixels wide is 50 pixels.
  if (fraction_ > 0) {
    painter.setBrush(fill_);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction_, track.height()), radius,
                            radius);
  }
}

// ---- The gauge ----

SmartCareHealthGauge::SmartCareHealthGauge(QWidget* parent) : QWidget(parent) {
  setFixedSize(side, side);
  animation_.setEasingCurve(QEasingCurve::OutCubic);
  // Each animation step moves shown_, the value paintEvent draws, while target_ keeps the value
  // being headed for.
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shown_ = value.toDouble();
    update();
  });
  spinner_ = new vorn::VornActivitySpinner(vorn::VornActivitySpinner::smallSide, Qt::white, this);
  // Centred across the gauge, with its top 22 pixels above the middle; paintEvent puts the value
  // text below it while the spinner shows.
  spinner_->move((side - vorn::VornActivitySpinner::smallSide) / 2, side / 2 - 22);
  spinner_->hide();
}

// Takes the complete state on each call and works out what changed. A new fraction moves the ring,
// by animation or at once, and a change of the centre or colour alone just repaints. Repeating the
// same state neither restarts the animation nor repaints.
void SmartCareHealthGauge::setState(double fraction, const QColor& colour, const SmartCarePresenter::GaugeCentre& centre,
                                    bool running) {
  // Compared before colour_ and centre_ are overwritten below; afterwards the difference could no
  // longer be seen.
  const bool centreChanged = centre.value != centre_.value || centre.label != centre_.label ||
                             centre.showsSymbol != centre_.showsSymbol || colour != colour_;
  colour_ = colour;
  centre_ = centre;
  // isVisibleTo asks whether the spinner would show if the gauge did. isVisible would answer no
  // for as long as the gauge itself is hidden, whatever was set on the spinner.
  if (spinner_->isVisibleTo(this) != centre.showsSpinner) {
    spinner_->setVisible(centre.showsSpinner);
  }
  if (fraction != target_) {
    // A negative target_ means that no fraction has been set yet, so this has to be read before
    // the assignment below.
    const bool first = target_ < 0;
    target_ = fraction;
    animation_.stop();
    // The first value, and one that arrives while the gauge cannot be seen, is taken at once;
    // there is nothing to animate from or nobody to see it.
    if (first || !isVisible()) {
      shown_ = fraction;
    } else {
      animation_.setDuration(running ? 200 : 350);
      // Starts from what is drawn now, not from the old target. If the ring stands at 0.3 on its
      // way to 0.5 and 0.6 comes in, it goes on from 0.3 without a jump.
      animation_.setStartValue(shown_);
      animation_.setEndValue(fraction);
      animation_.start();
    }
    update();
  } else if (centreChanged) {
    update();
  }
}

void SmartCareHealthGauge::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen paints half its width on either side of the path, so the circle is moved in by that half
  // to keep the whole stroke inside the widget.
  const double inset = lineWidth / 2;
  const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QPen track(QColor(255, 255, 255, 26), lineWidth, Qt::SolidLine, Qt::FlatCap);
  painter.setPen(track);
  painter.drawEllipse(circle);

  // The ring from the top, clockwise; the gradient turns with it so that
  // its start lies where the ring starts.
  // Started a little before the top, so that the round cap before the
  // ring's start takes the start's colour, not the end's white.
  QConicalGradient gradient(circle.center(), 82);
  gradient.setColorAt(0, vorn::withAlpha(colour_, 0.65));
  gradient.setColorAt(0.5, colour_);
  gradient.setColorAt(1, QColor(255, 255, 255, 217));
  // Qt's conical gradient runs counter-clockwise; mirror it to run with the ring.
  painter.save();
  painter.translate(circle.center());
  painter.scale(-1, 1);
  painter.translate(-circle.center());
  QPen ring(QBrush(gradient), lineWidth, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(ring);
  // Qt measures arcs in sixteenths of a degree, counted from three o'clock: 90 * 16 is the top,
  // and a shown_ of 0.25 gives 1440, a quarter turn. Positive spans run counter-clockwise, which
  // the mirrored painter turns into clockwise. The clamp holds the ring to one full turn at most,
  // as setState stores the fraction unchecked.
  const int span = static_cast<int>(std::lround(std::clamp(shown_, 0.0, 1.0) * 360 * 16));
  painter.drawArc(circle, 90 * 16, span);
  // Ends the mirroring before the centre is drawn; the texts and the symbol would come out
  // reversed otherwise.
  painter.restore();

  const QRectF inner = circle.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
  // With the spinner showing, the centre holds the value in a smaller font and nothing else; the
  // label is left out.
  if (centre_.showsSpinner) {
    painter.setPen(Qt::white);
    painter.setFont(style::font(16, QFont::Bold));
    painter.drawText(QRectF(inner.left(), side / 2.0 - 2, inner.width(), 22), Qt::AlignCenter, centre_.value);
    return;
  }
  const QColor labelColour = centre_.showsSymbol ? style::token(VornGlassTokens::textSecondary) : colour_;
  if (centre_.showsSymbol) {
    // Asked for at the widget's own pixel ratio. The 28 pixel symbol starts 26 above the middle
    // and so ends 2 below it, clear of the label, which starts 8 below.
    const QPixmap sparkles = vorn::VornSymbolIcon::pixmap("sparkles", 28, style::accent(), devicePixelRatioF());
    painter.drawPixmap(QPointF((side - 28) / 2.0, side / 2.0 - 26), sparkles);
  } else {
    painter.setPen(Qt::white);
    painter.setFont(style::font(32, QFont::Bold));
    painter.drawText(QRectF(inner.left(), side / 2.0 - 30, inner.width(), 40), Qt::AlignCenter, centre_.value);
  }
  painter.setPen(labelColour);
  painter.setFont(style::font(style::caption2, QFont::Bold));
  painter.drawText(QRectF(inner.left(), side / 2.0 + 8, inner.width(), 16), Qt::AlignCenter, centre_.label);
}

// ---- The hero card ----

SmartCareHeroCard::SmartCareHeroCard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("smartCareHero"));
  gauge_ = new SmartCareHealthGauge;

  title_ = cardLabel(20, QFont::Bold, style::token(VornGlassTokens::textPrimary));
  badgeText_ = cardLabel(style::caption2, QFont::DemiBold, style::accent());
  // The cast holds because capsule always creates a ShapeBackground. The fill given here is a
  // first value only; setInputs sets the colours whenever it shows a badge.
  badge_ = static_cast<ShapeBackground*>(capsule(shellWidgets::accent(0.15), badgeText_));
  // The badge goes below the title where the card is narrower than both (a
  // small window): a row held the card wider than the window.
  auto* titleRow = new QWidget;
  auto* titleLayout = new vorn::VornFlowLayout(8, 4, titleRow);
  titleLayout->setContentsMargins(0, 0, 0, 0);
  titleLayout->addWidget(title_);
  titleLayout->addWidget(badge_);

  // The progress box, the report box and the description's row take turns in the same column:
  // setInputs shows at most one of them, depending on the hero state.
  progressBox_ = new QWidget;
  auto* progressLayout = column(progressBox_, 6);
  progressLine_ = cardLabel(style::callout, QFont::Medium, style::accent());
  progressBar_ = new CapsuleBar(6, QColor(255, 255, 255, 26));
  progressBar_->setMaximumWidth(420);
  progressLayout->addWidget(progressLine_);
  progressLayout->addWidget(progressBar_);

  reportBox_ = new QWidget;
  auto* reportLayout = column(reportBox_, 10);
  summary_ = cardLabel(style::callout, QFont::Normal, style::token(VornGlassTokens::textSecondary), true);
  // The pills flow on to a second line rather than run past the card.
  auto* pillRow = new QWidget;
  auto* pillLayout = new vorn::VornFlowLayout(12, 6, pillRow);
  pillLayout->setContentsMargins(0, 0, 0, 0);
  // One pill is built for each place in pillTitles_, and setInputs later fills them by the same
  // index, so pills are reused and not created anew on a refresh.
  for (size_t index = 0; index < pillTitles_.size(); ++index) {
    pillTitles_[index] = cardLabel(style::caption2, QFont::Normal, style::token(VornGlassTokens::textMuted));
    pillValues_[index] = cardLabel(style::caption2, QFont::Bold, style::token(VornGlassTokens::textPrimary));
    auto* pill = new ShapeBackground(style::token(VornGlassTokens::surface2), Qt::transparent, -1);
    auto* layout = row(pill, 5);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(pillTitles_[index]);
    layout->addWidget(pillValues_[index]);
    pillLayout->addWidget(pill);
  }
  reportLayout->addWidget(summary_);
  reportLayout->addWidget(pillRow);

  description_ = cardLabel(style::callout, QFont::Normal, style::token(VornGlassTokens::textSecondary), true);
  description_->setMaximumWidth(560);
  // In a row of its own with room after it: the row's height is worked out
  // for the 560 pixels the text gets, not for the column's whole width.
  auto* descriptionRow = new QWidget;
  auto* descriptionLayout = row(descriptionRow, 0);
  // The text has the only stretch factor and takes the width first; once it reaches its 560 pixel
  // maximum, the stretch after it takes the rest.
  descriptionLayout->addWidget(description_, 1);
  descriptionLayout->addStretch(0);

  scan_ = new vorn::VornPrimaryButton(QString());
  scan_->setSymbolName("sparkles");
  safeClean_ = new vorn::VornGlassButton("wand.and.stars", QString());
  safeClean_->setActive(true);
  emptyTrash_ = new vorn::VornGlassButton("trash.slash", QString());
  // The callbacks are looked up at the moment of the click, so the owner may set them after
  // construction, as the dashboard does. One that is not set makes its button do nothing.
  connect(scan_, &QAbstractButton::clicked, this, [this] {
    if (onScan) {
      onScan();
    }
  });
  connect(safeClean_, &QAbstractButton::clicked, this, [this] {
    if (onSafeClean) {
      onSafeClean();
    }
  });
  connect(emptyTrash_, &QAbstractButton::clicked, this, [this] {
    if (onEmptyTrash) {
      onEmptyTrash();
    }
  });
  // The commands wrap onto a second line in a narrow window.
  auto* buttons = new QWidget;
  auto* buttonLayout = new vorn::VornFlowLayout(10, 8, buttons);
  buttonLayout->setContentsMargins(0, 2, 0, 0);
  buttonLayout->addWidget(scan_);
  buttonLayout->addWidget(safeClean_);
  buttonLayout->addWidget(emptyTrash_);

  auto* main = new QWidget;
  auto* mainLayout = column(main, 10);
  mainLayout->addWidget(titleRow);
  mainLayout->addWidget(progressBox_);
  mainLayout->addWidget(reportBox_);
  mainLayout->addWidget(descriptionRow);
  mainLayout->addWidget(buttons);

  auto* content = new QWidget;
  auto* contentLayout = row(content, 24);
  // The gauge has a fixed size and no stretch factor, so the whole remaining width goes to the
  // texts and buttons beside it.
  contentLayout->addWidget(gauge_, 0, Qt::AlignVCenter);
  contentLayout->addWidget(main, 1, Qt::AlignVCenter);

  auto* layout = column(this, 0);
  layout->addWidget(new vorn::VornGlassCard(20, 18, content));
}

QWidget* SmartCareHeroCard::badge() const { return badge_; }

// Writes one complete set of inputs into the card: the gauge, the badge, the box that fits the
// hero state, then the buttons. It keeps no inputs of its own, so each call has to bring all of
// them. inputs.report is read without a check in the report state, so care::heroState may give
// that state only when a report is there.
void SmartCareHeroCard::setInputs(const care::HeroInputs& inputs, vorn::VornLanguage language) {
  const care::HeroState state = care::heroState(inputs);
  gauge_->setState(care::ringFraction(inputs), care::scoreColor(inputs), care::gaugeCentre(inputs, language),
                   inputs.isRunning);
  shellWidgets::setTextIfChanged(
      *title_, qs(vorn::vornText("Smart Care Command Center", "Akıllı Bakım Komuta Merkezi", language)));

  const care::Badge badge = care::badge(inputs, language);
  showIf(badge_, badge.kind != care::BadgeKind::none);
  if (badge.kind != care::BadgeKind::none) {
    // Only a duration gets the accent colour; any other kind of badge is tinted as a warning. Text
    // and fill take the same tint, the fill at 0.15 or 0.16 of its strength.
    const QColor tint = badge.kind == care::BadgeKind::duration ? style::accent() : style::token(VornGlassTokens::warning);
    shellWidgets::setTextIfChanged(*badgeText_, badge.text);
    shellWidgets::setTextColor(*badgeText_, tint);
    badge_->setColors(vorn::withAlpha(tint, badge.kind == care::BadgeKind::duration ? 0.15 : 0.16), Qt::transparent);
  }

  showIf(progressBox_, state == care::HeroState::running);
  showIf(reportBox_, state == care::HeroState::report);
  // The description's row, which holds it.
  showIf(description_->parentWidget(), state == care::HeroState::rememberedScore || state == care::HeroState::ready);
  if (state == care::HeroState::running) {
    shellWidgets::setTextIfChanged(*progressLine_, care::progressLine(inputs.completedCount, inputs.stageText));
    progressBar_->setValue(inputs.progressFraction, style::accent());
  } else if (state == care::HeroState::report) {
    shellWidgets::setTextIfChanged(
        *summary_, care::summary(inputs.report->totalReclaimableBytes, inputs.report->safeAutoCleanBytes, language,
                                 inputs.devFolder, inputs.trashUnreadable));
    const auto pills = care::pills(*inputs.report, language);
    // The labels are taken by the pills' index without a bounds check, so care::pills must not
    // return more pills than pillTitles_ and pillValues_ have places.
    for (size_t index = 0; index < pills.size(); ++index) {
      shellWidgets::setTextIfChanged(*pillTitles_[index], pills[index].title);
      shellWidgets::setTextIfChanged(*pillValues_[index], pills[index].value);
    }
  } else {
    // Reached in every state other than running and report, so the text is already in place when
    // the description's row is shown.
    shellWidgets::setTextIfChanged(*description_, care::description(language));
  }

  style::setButtonText(scan_, care::scanTitle(inputs, language));
  // No second scan can be started from this button while one runs; the button stays in view with
  // the title care::scanTitle gives it.
  scan_->setEnabled(!inputs.isRunning);
  // The label also decides whether the button is there: without one the button is hidden and keeps
  // its last text unseen. The trash button below works the same way.
  const std::optional<QString> safe = care::safeCleanLabel(inputs, language);
  showIf(safeClean_, safe.has_value());
  if (safe) {
    style::setButtonText(safeClean_, *safe);
  }
  // Separate from being shown: while items are being moved to the trash, the button can stay in
  // view but takes no clicks.
  safeClean_->setEnabled(!inputs.isTrashing);
  const std::optional<QString> trash = care::emptyTrashLabel(inputs.trashBinBytes, language);
  showIf(emptyTrash_, trash.has_value());
  if (trash) {
    style::setButtonText(emptyTrash_, *trash);
  }
}

// ---- The dashboard ----

SmartCareDashboardView::SmartCareDashboardView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("smartCareDashboard"));
  setAttribute(Qt::WA_TranslucentBackground);

  hero_ = new SmartCareHeroCard;
  // The hero card knows nothing of the view model; these three callbacks are its only way to it.
  // The card becomes part of the dashboard's widget tree, so capturing this is fine for as long as
  // its buttons can be clicked.
  hero_->onScan = [this] { viewModel_.runSmartCareScan(); };
  hero_->onSafeClean = [this] { viewModel_.requestSmartCareSafeClean(); };
  hero_->onEmptyTrash = [this] { viewModel_.requestEmptyTrash(); };

  auto* content = new QWidget;
  auto* layout = column(content, 14);
  layout->setContentsMargins(0, 0, 0, 16);
  layout->addWidget(makeNotice());
  layout->addWidget(hero_);
  layout->addWidget(makePillarGrid());
  auto* live = new QWidget;
  auto* liveLayout = row(live, 12);
  // Equal stretch factors give each card half the width. AlignTop lets each keep its own height,
  // where the shorter one would otherwise be drawn out to match the taller.
  liveLayout->addWidget(makeStorageCard(), 1, Qt::AlignTop);
  liveLayout->addWidget(makeHistoryCard(), 1, Qt::AlignTop);
  layout->addWidget(live);
  // Takes up the height left over in a tall window, so the cards stay together at the top.
  layout->addStretch(1);

  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Without a horizontal bar, content wider than the window has no bar to bring it into view, so
  // new rows have to wrap or shorten to fit the width.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Transparent without a style sheet: one on the scroll area styled every
  // widget of the panel through the style-sheet style. The area itself
  // paints nothing without one.
  shellWidgets::setGlassWidget(*scroll_, content);
  auto* outer = column(this, 0);
  outer->addWidget(scroll_);

  // Returning to the application (from the desktop's settings, say) checks
  // the access again, so a notice that no longer applies goes by itself.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
      viewModel_.refreshFullDiskAccessStatus();
    }
  });

  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  refresh_->setRepaintsWholeView(false);
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // The monitor signals its own changes, so it needs a connection besides the view model's; both
  // lead to the same refresh.
  connect(&viewModel_.smartCareMonitor, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // Fills the widgets for the first time, since they were built without their texts. It has to
  // stay after all the make functions, whose members readViewModel uses.
  refresh_->runNow();
}

SmartCareDashboardView::~SmartCareDashboardView() = default;

void SmartCareDashboardView::refreshNow() { refresh_->runNow(); }

// Builds the access notice without its texts; readViewModel fills them in and decides whether the
// notice shows. The texts get all the spare width, and the three buttons stay at the trailing end.
QWidget* SmartCareDashboardView::makeNotice() {
  const QColor warning = style::token(VornGlassTokens::warning);
  auto* notice = new ShapeBackground(style::token(VornGlassTokens::warning, 0.12), style::token(VornGlassTokens::warning, 0.38),
                                     12);
  notice->setObjectName(QStringLiteral("accessNotice"));
  auto* layout = row(notice, 12);
  layout->setContentsMargins(14, 10, 14, 10);
  layout->addWidget(shellWidgets::symbolLabel("lock.open.trianglebadge.exclamationmark.fill", 16, warning));
  auto* texts = new QWidget;
  auto* textLayout = column(texts, 2);
  noticeTitle_ = cardLabel(style::caption, QFont::DemiBold, Qt::white, true);
  noticeDetail_ = cardLabel(style::caption2, QFont::Normal, style::token(VornGlassTokens::textSecondary), true);
  textLayout->addWidget(noticeTitle_);
  textLayout->addWidget(noticeDetail_);
  layout->addWidget(texts, 1);
  noticeSettings_ = new vorn::VornGlassButton("gearshape.fill", QString());
  noticeSettings_->setActive(true);
  noticeSettings_->setLabelFont(style::font(style::caption2, QFont::DemiBold));
  noticeRecheck_ = new SymbolButton("arrow.clockwise", 12, style::token(VornGlassTokens::textSecondary));
  noticeClose_ = new SymbolButton("xmark", 10, style::token(VornGlassTokens::textMuted));
  layout->addWidget(noticeSettings_);
  layout->addWidget(noticeRecheck_);
  layout->addWidget(noticeClose_);
  // Has to follow addWidget: a button shown before it has a parent would open as a window of its
  // own. The question is put once, when the notice is built, and readViewModel does not ask it
  // again.
  noticeSettings_->setVisible(viewModel_.hasPrivacySettingsPanel("Privacy_AllFiles"));
  connect(noticeSettings_, &QAbstractButton::clicked, this,
          [this] { viewModel_.openPrivacySettings("Privacy_AllFiles"); });
  connect(noticeRecheck_, &QAbstractButton::clicked, this, [this] { viewModel_.refreshFullDiskAccessStatus(); });
  // Only sets the flag and does not hide the notice itself. The next run of readViewModel reads
  // the flag and hides it through care::showsAccessNotice.
  connect(noticeClose_, &QAbstractButton::clicked, this, [this] { viewModel_.dismissedFDABanner.set(true); });
  notice_ = notice;
  return notice;
}

QWidget* SmartCareDashboardView::makePillarGrid() {
  auto* grid = new shellWidgets::AdaptiveGrid(care::pillarMinimumWidth, care::pillarSpacing);
  grid->setObjectName(QStringLiteral("pillarGrid"));
  // The index ties everything together: place n in each of the pillar arrays belongs to card n of
  // care::pillarCards, both when the texts are written and when a card is clicked.
  for (size_t index = 0; index < pillars_.size(); ++index) {
    auto* content = new QWidget;
    auto* layout = column(content, 8);
    auto* top = new QWidget;
    auto* topLayout = row(top, 0);
    auto* iconBox = new ShapeBackground(Qt::transparent, Qt::transparent, 8);
    iconBox->setFixedSize(28, 28);
    auto* iconLayout = row(iconBox, 0);
    pillarIcons_[index] = new QLabel;
    pillarIcons_[index]->setFixedSize(15, 15);
    iconLayout->addWidget(pillarIcons_[index], 0, Qt::AlignCenter);
    pillarIconBoxes_[index] = iconBox;
    topLayout->addWidget(iconBox);
    topLayout->addStretch(1);
    topLayout->addWidget(shellWidgets::symbolLabel("chevron.right", 10, style::token(VornGlassTokens::textMuted)));
    pillarMetrics_[index] = cardLabel(18, QFont::Bold, style::token(VornGlassTokens::textPrimary));
    pillarTitles_[index] = cardLabel(13, QFont::DemiBold, style::token(VornGlassTokens::textPrimary));
    pillarSubtitles_[index] =
        cardLabel(style::caption2, QFont::Normal, style::token(VornGlassTokens::textSecondary), true);
    // Room for two lines and 2 pixels more: a line spacing of 14 gives 30. The metrics come from
    // the label's font, so the label has to have its font before this line.
    pillarSubtitles_[index]->setMaximumHeight(pillarSubtitles_[index]->fontMetrics().lineSpacing() * 2 + 2);
    pillarSubtitles_[index]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(top);
    layout->addWidget(pillarMetrics_[index]);
    layout->addWidget(pillarTitles_[index]);
    layout->addWidget(pillarSubtitles_[index]);
    auto* button = new PillarCardButton(new vorn::VornGlassCard(14, 14, content));
    // Object names count from 1: the card at index 0 is pillar1.
    button->setObjectName(QStringLiteral("pillar%1").arg(index + 1));
    connect(button, &QAbstractButton::clicked, this, [this, index] {
      // The cards are worked out again at the click, so the target fits the state at that moment
      // and not that of the last refresh. The index is captured by value, as the loop variable is
      // gone by then.
      const care::DashboardInputs inputs = care::dashboardInputs(viewModel_);
      viewModel_.selectedTab.set(care::pillarCards(inputs, viewModel_.language.get())[index].target);
    });
    grid->addCard(button);
    pillars_[index] = button;
  }
  grid_ = grid;
  return grid;
}

int SmartCareDashboardView::gridColumnCount() const { return grid_->columns(); }

QWidget* SmartCareDashboardView::makeStorageCard() {
  auto* content = new QWidget;
  auto* layout = column(content, 10);
  auto* header = new QWidget;
  auto* headerLayout = row(header, 6);
  headerLayout->addWidget(shellWidgets::symbolLabel("internaldrive.fill", 13, style::token(VornGlassTokens::textPrimary)));
  storageTitle_ = cardLabel(13, QFont::DemiBold, style::token(VornGlassTokens::textPrimary));
  headerLayout->addWidget(storageTitle_, 1);
  storageRefresh_ = new SymbolButton("arrow.clockwise", 12, style::token(VornGlassTokens::textSecondary));
  headerLayout->addWidget(storageRefresh_);
  connect(storageRefresh_, &QAbstractButton::clicked, this, [this] {
    // The volumes come back later from the utility queue; the memory sample
    // is taken at once, so the performance card changes first.
    viewModel_.refreshVolumes();
    viewModel_.refreshLiveMemoryTelemetry();
  });
  layout->addWidget(header);

  // Holds everything that needs a volume, so readViewModel can hide it in one step when there is
  // none; the totals under the divider stay in view.
  volumeBox_ = new QWidget;
  auto* volumeLayout = column(volumeBox_, 6);
  auto* nameRow = new QWidget;
  auto* nameLayout = row(nameRow, 6);
  volumeName_ = cardLabel(style::caption, QFont::DemiBold, style::token(VornGlassTokens::textPrimary));
  volumeFigures_ = cardLabel(style::caption, QFont::Normal, style::accent());
  volumeFigures_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Name and figures share the row equally, so a long volume name cannot push the figures out.
  nameLayout->addWidget(volumeName_, 1);
  nameLayout->addWidget(volumeFigures_, 1);
  usageBar_ = new CapsuleBar(7, QColor(255, 255, 255, 26));
  // The symbol and the text sit in a widget of their own so that both disappear together when
  // there is no purgeable line to show.
  purgeableRow_ = new QWidget;
  auto* purgeableLayout = row(purgeableRow_, 6);
  purgeableLayout->addWidget(shellWidgets::symbolLabel("sparkles", 10, QColor(0x38, 0xBD, 0xF8)));
  purgeable_ = cardLabel(style::caption2, QFont::Normal, style::token(VornGlassTokens::textSecondary), true);
  purgeableLayout->addWidget(purgeable_, 1);
  volumeLayout->addWidget(nameRow);
  volumeLayout->addWidget(usageBar_);
  volumeLayout->addWidget(purgeableRow_);
  layout->addWidget(volumeBox_);

  layout->addWidget(shellWidgets::divider());

  auto* totals = new QWidget;
  auto* totalsLayout = row(totals, 6);
  auto* left = new QWidget;
  auto* leftLayout = column(left, 2);
  lifetimeCaption_ = cardLabel(style::caption2, QFont::Normal, style::token(VornGlassTokens::textMuted), true);
  lifetimeBytes_ = cardLabel(20, QFont::Bold, style::accent());
  leftLayout->addWidget(lifetimeCaption_);
  leftLayout->addWidget(lifetimeBytes_);
  auto* right = new QWidget;
  auto* rightLayout = column(right, 2);
  itemsCaption_ = cardLabel(style::caption2, QFont::Normal, style::token(VornGlassTokens::textMuted), true);
  itemsCaption_->setAlignment(Qt::AlignRight);
  itemsCleaned_ = cardLabel(16, QFont::DemiBold, style::token(VornGlassTokens::textPrimary));
  itemsCleaned_->setAlignment(Qt::AlignRight);
  rightLayout->addWidget(itemsCaption_);
  rightLayout->addWidget(itemsCleaned_);
  totalsLayout->addWidget(left, 1);
  totalsLayout->addWidget(right, 1);
  layout->addWidget(totals);
  return new vorn::VornGlassCard(14, 14, content);
}

// Builds all the rows this card can show at once, along with the text for an empty history.
// readViewModel fills and hides these rows and never adds any, so the size of historyRows_ is the
// limit on what can be listed.
QWidget* SmartCareDashboardView::makeHistoryCard() {
  auto* content = new QWidget;
  auto* layout = column(content, 8);
  auto* header = new QWidget;
  auto* headerLayout = row(header, 6);
  headerLayout->addWidget(
      shellWidgets::symbolLabel("clock.arrow.circlepath", 13, style::token(VornGlassTokens::textPrimary)));
  historyTitle_ = cardLabel(13, QFont::DemiBold, style::token(VornGlassTokens::textPrimary));
  headerLayout->addWidget(historyTitle_, 1);
  layout->addWidget(header);
  historyEmpty_ = cardLabel(style::caption, QFont::Normal, style::token(VornGlassTokens::textMuted), true);
  historyEmpty_->setContentsMargins(0, 16, 0, 16);
  layout->addWidget(historyEmpty_);
  for (HistoryRow& entry : historyRows_) {
    entry.row = new QWidget;
    auto* rowLayout = row(entry.row, 8);
    rowLayout->setContentsMargins(0, 2, 0, 2);
    auto* dot = new ShapeBackground(style::accent(), Qt::transparent, -1);
    dot->setFixedSize(6, 6);
    rowLayout->addWidget(dot, 0, Qt::AlignVCenter);
    auto* texts = new QWidget;
    auto* textLayout = column(texts, 1);
    // A summary longer than its column ("Geri alma: 1234 öğe Çöp Sepetinden
    // geri yüklendi") takes a second line rather than losing its end.
    entry.summary = cardLabel(style::caption, QFont::Medium, style::token(VornGlassTokens::textPrimary), true);
    entry.time = cardLabel(10, QFont::Normal, style::token(VornGlassTokens::textMuted));
    textLayout->addWidget(entry.summary);
    textLayout->addWidget(entry.time);
    // The texts take the spare width and wrap within it, while the bytes keep to the width they
    // need at the trailing end.
    rowLayout->addWidget(texts, 1);
    entry.bytes = cardLabel(style::caption, QFont::DemiBold, style::token(VornGlassTokens::success));
    entry.bytes->setMinimumWidth(0);
    rowLayout->addWidget(entry.bytes);
    layout->addWidget(entry.row);
  }
  return new vorn::VornGlassCard(14, 14, content);
}

QStringList SmartCareDashboardView::historySummaries() const {
  QStringList summaries;
  for (const HistoryRow& entry : historyRows_) {
    // Rows not in use keep the text they last had, so they have to be left out here. isVisibleTo
    // also gives the right answer while the dashboard itself is hidden, when isVisible would be
    // false for every row.
    if (entry.row->isVisibleTo(this)) {
      summaries << entry.summary->text();
    }
  }
  return summaries;
}

// Brings every part of the dashboard up to date in one pass, from top to bottom, and is run by
// refresh_. It reads the language first and writes all texts again with it, so a change of
// language needs no rebuilding. Nothing is remembered between runs except pillarTints_, which
// saves redrawing icons.
void SmartCareDashboardView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const auto t = [language](std::string_view en, std::string_view tr) { return shellWidgets::localized(en, tr, language); };

  // The notice.
  showIf(notice_, care::showsAccessNotice(vm.hasFullDiskAccess.get(), vm.dismissedFDABanner.get()));
  shellWidgets::setTextIfChanged(*noticeTitle_, care::noticeTitle(language));
  shellWidgets::setTextIfChanged(*noticeDetail_, care::noticeDetail(language));
  style::setButtonText(noticeSettings_, t("Open Settings", "Ayarları Aç"));
  const QString recheck = t("Re-check permission", "İzni yeniden kontrol et");
  noticeRecheck_->setToolTip(recheck);
  noticeRecheck_->setAccessibleName(recheck);
  noticeClose_->setAccessibleName(t("Close", "Kapat"));

  hero_->setInputs(care::heroInputs(vm), language);

  // The pillars.
  const auto cards = care::pillarCards(care::dashboardInputs(vm), language);
  // Runs over the cards and indexes the widget arrays with them, so care::pillarCards must not
  // return more cards than pillars_ has places.
  for (size_t index = 0; index < cards.size(); ++index) {
    const care::PillarCard& card = cards[index];
    shellWidgets::setTextIfChanged(*pillarMetrics_[index], card.metric);
    shellWidgets::setTextIfChanged(*pillarTitles_[index], card.title);
    shellWidgets::setTextIfChanged(*pillarSubtitles_[index], card.subtitle);
    if (pillars_[index]->accessibleName() != card.title) {
      pillars_[index]->setAccessibleName(card.title);
    }
    // The tint alone decides whether the icon and its box are drawn again, so a card that is to
    // change its symbol has to change its tint as well.
    if (pillarTints_[index] != card.tint) {
      pillarTints_[index] = card.tint;
      shellWidgets::setSymbol(*pillarIcons_[index], card.symbol, 15, card.tint);
      pillarIconBoxes_[index]->setColors(vorn::withAlpha(card.tint, 0.16), Qt::transparent);
    }
  }

  // Comes after the loop, so that the grid is laid out with the new texts in place; a subtitle may
  // have gone from one line to two.
  grid_->relayout();

  // The storage card.
  shellWidgets::setTextIfChanged(*storageTitle_, care::storageTitle(language));
  storageRefresh_->setAccessibleName(t("Refresh", "Yenile"));
  const std::optional<VolumeTelemetry> volume = vm.primaryVolume();
  // Without a volume the whole box is hidden and the labels in it are left as they were; they are
  // written again before it is next shown with one.
  showIf(volumeBox_, volume.has_value());
  if (volume) {
    shellWidgets::setTextIfChanged(*volumeName_, qs(VolumeTelemetryService::displayName(*volume, language)));
    shellWidgets::setTextIfChanged(*volumeFigures_,
                                   care::volumeFigures(volume->availableBytes, volume->totalBytes, language));
    usageBar_->setValue(care::usageBarFraction(*volume), care::usageBarColor(*volume));
    const std::optional<QString> purgeable = care::purgeableLine(volume->purgeableBytes, language);
    showIf(purgeableRow_, purgeable.has_value());
    if (purgeable) {
      shellWidgets::setTextIfChanged(*purgeable_, *purgeable);
    }
  }
  const CleanupLifetimeStats& stats = vm.lifetimeStats.get();
  shellWidgets::setTextIfChanged(*lifetimeCaption_, t("Lifetime Reclaimed by Sorvik", "Sorvik ile Toplam Kazanılan Alan"));
  shellWidgets::setTextIfChanged(*lifetimeBytes_, qs(vorn::VornByteFormatter::format(stats.totalReclaimedBytes, language)));
  shellWidgets::setTextIfChanged(*itemsCaption_, t("Items Cleaned", "Temizlenen Öğe"));
  shellWidgets::setTextIfChanged(*itemsCleaned_, qs(vorn::vornGroupedCount(stats.totalItemsCleaned, language)));

  // The history card.
  shellWidgets::setTextIfChanged(*historyTitle_, t("Recent Cleanup Audit", "Son Temizlik Geçmişi"));
  const std::vector<CleanupHistoryEntry> rows = care::historyRows(stats.entries);
  showIf(historyEmpty_, rows.empty());
  shellWidgets::setTextIfChanged(*historyEmpty_, care::historyEmptyText(language));
  // Goes over the row widgets, not the entries, so that rows no longer needed are hidden too. With
  // two entries, indexes 0 and 1 are filled and every later row is hidden; entries beyond the last
  // row widget are not shown.
  for (size_t index = 0; index < historyRows_.size(); ++index) {
    const HistoryRow& entry = historyRows_[index];
    showIf(entry.row, index < rows.size());
    if (index < rows.size()) {
      shellWidgets::setTextIfChanged(*entry.summary, care::historySummary(rows[index], language));
      shellWidgets::setTextIfChanged(*entry.time, care::historyTimestamp(rows[index], language));
      shellWidgets::setTextIfChanged(*entry.bytes, care::historyBytes(rows[index], language));
      const QString note = care::historyBytesNote(rows[index], language);
      // The tool tip and the accessible description always get the same note, so comparing one of
      // them is enough. An empty note clears what an earlier entry left on this reused row.
      if (entry.bytes->toolTip() != note) {
        entry.bytes->setToolTip(note);
        entry.bytes->setAccessibleDescription(note);
      }
    }
  }
}

}  // namespace sorvik

#include "moc_SmartCareDashboardView.cpp"
