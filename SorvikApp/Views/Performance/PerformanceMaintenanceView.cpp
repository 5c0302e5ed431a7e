/*
 * Builds a panel of cards for memory, suite shortcuts, maintenance chores, snapshots and startup
 * items, and keeps it current. The constructor makes the upper cards at once; the lower ones
 * follow in portions, each started by an event the panel posts to itself, with a spinner holding
 * their place. The make functions store mostly blank widgets in members, and readViewModel() fills
 * them from the view model and the shared suite status. It runs on refreshes and after each
 * portion, skipping cards whose members are still null. Clicks and edits go to the view model,
 * whose change signal schedules another refresh.
 */
#include "SorvikApp/Views/Performance/PerformanceMaintenanceView.h"

#include "SorvikApp/Support/SuiteLiveStatus.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Performance/PerformancePresenter.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSuiteQuickActionsStrip.h"
#include "VornKit/Design/VornVirtualMemoryGaugeCard.h"
#include "VornKit/Localization/VornText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvik {
namespace performanceParts {
namespace {

namespace style = PanelStyle;
namespace perf = PerformancePresenter;
using shellWidgets::cardLabel;
using shellWidgets::column;
using shellWidgets::qs;
using shellWidgets::row;
using shellWidgets::ShapeBackground;
using shellWidgets::showIf;
using vorn::VornGlassTokens;

// Returns the whole line and hands its label back through the reference, so the caller can keep it
// in a member; the text is set later by readViewModel(). The icon takes the size without its
// fraction: 13.5 gives an icon of 13.
QWidget* titled(std::string_view symbol, QLabel*& title, double size) {
  auto* line = new QWidget;
  auto* layout = row(line, 6);
  layout->addWidget(shellWidgets::symbolLabel(symbol, static_cast<int>(size), style::token(VornGlassTokens::textPrimary)));
  title = cardLabel(size, QFont::DemiBold, style::token(VornGlassTokens::textPrimary));
  layout->addWidget(title, 1);
  return line;
}

}  // namespace
}  // namespace performanceParts

using namespace performanceParts;

// ---- The bar ----

MemoryUsageBar::MemoryUsageBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(10);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Equal figures return early, so a refresh that brings nothing new does not repaint the bar.
void MemoryUsageBar::setMemory(int64_t total, int64_t used, int64_t wired, int64_t compressed) {
  if (total == total_ && used == used_ && wired == wired_ && compressed == compressed_) {
    return;
  }
  total_ = total;
  used_ = used;
  wired_ = wired;
  compressed_ = compressed;
  update();
}

void MemoryUsageBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF track(rect());
  const double radius = track.height() / 2;
  QPainterPath capsule;
  capsule.addRoundedRect(track, radius, radius);
  painter.fillPath(capsule, QColor(255, 255, 255, 26));
  // The segments are plain rectangles; the clip gives them the capsule's round ends. The track is
  // filled before it, and everything after it stays inside.
  painter.setClipPath(capsule);
  // memoryBar() takes a snapshot, so one is put together from the four stored figures, with
  // neutral values in its other fields.
  MemoryTelemetrySnapshot memory(total_, used_, 0, wired_, compressed_, 0, 0, 0, MemoryPressureLevel::nominal, {});
  const perf::MemoryBar bar = perf::memoryBar(memory, track.width());
  double x = 0;
  const std::array<std::pair<double, QColor>, 3> segments{{{bar.used, QColor(0x47, 0xE6, 0xC1)},
                                                           {bar.wired, QColor(0x38, 0xBD, 0xF8)},
                                                           {bar.compressed, QColor(0xFB, 0xBF, 0x24)}}};
  for (const auto& [width, colour] : segments) {
    // A segment without width is skipped along with its gap. Widths of 100, 50 and 30 start at 0,
    // 101 and 152; if the middle one is 0, the last starts at 101.
    if (width > 0) {
      painter.fillRect(QRectF(x, 0, width, track.height()), colour);
      x += width + 1;
    }
  }
}

// ---- The panel ----

PerformanceMaintenanceView::PerformanceMaintenanceView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("performancePanel"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* content = new QWidget;
  // The cards are added in the order they appear. The spinner's widget comes after the first three
  // and marks the place where later portions are inserted; the stretch behind it keeps everything
  // at the top.
  column_ = column(content, 12);
  column_->setContentsMargins(0, 0, 0, 16);
  column_->addWidget(makeMemoryCard());
  column_->addWidget(makeSuiteStrip());
  column_->addWidget(makeVirtualMemoryCard());
  building_ = new QWidget;
  auto* buildingRow = row(building_, 0);
  buildingRow->setContentsMargins(0, 8, 0, 8);
  buildingRow->addWidget(new vorn::VornActivitySpinner(vorn::VornActivitySpinner::smallSide, style::accent()), 0,
                         Qt::AlignHCenter);
  column_->addWidget(building_);
  column_->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Transparent without a style sheet: one on the scroll area styled every
  // widget of the panel through the style-sheet style, 3-26 ms of the build.
  // The area itself paints nothing without one.
  shellWidgets::setGlassWidget(*scroll, content);
  column(this, 0)->addWidget(scroll);

  // Made before the connections and the view model calls below, so that a change those calls cause
  // can already schedule a refresh.
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // suiteStatus_ is set in makeVirtualMemoryCard(), so that card has to be made before this line.
  connect(suiteStatus_, &SuiteLiveStatus::changed, refresh_, &ViewRefresh::schedule);
  // Showing the panel: fresh memory figures, and an audit when there is none.
  viewModel_.refreshLiveMemoryTelemetry();
  // Both tests are needed: a panel made while an audit is running may find no report yet and would
  // otherwise start a second audit.
  if (!viewModel_.performanceReport.get() && !viewModel_.isScanningPerformance.get()) {
    viewModel_.scanPerformanceAudit();
  }
  // Fills the upper cards right away, so their labels are not blank until a scheduled refresh
  // comes. The lower cards do not exist yet and are skipped.
  refresh_->runNow();
  scheduleNextPortion();
}

PerformanceMaintenanceView::~PerformanceMaintenanceView() = default;

void PerformanceMaintenanceView::refreshNow() { refresh_->runNow(); }

// Builds what is left in one go, without waiting for events. A portion event still in the queue
// does no harm: it clears its flag, finds the panel built, and neither adds a card nor posts
// another event.
void PerformanceMaintenanceView::finishBuilding() {
  while (!isBuilt()) {
    buildNextPortion();
  }
}

// Called from the constructor, after each portion and whenever the panel is shown. The flag keeps
// at most one event in the queue, so repeated calls do not bunch portions together.
void PerformanceMaintenanceView::scheduleNextPortion() {
  if (isBuilt() || portionScheduled_) {
    return;
  }
  portionScheduled_ = true;
  // Posted at the priority of the window's update requests and so behind a
  // pending one: a frame comes between two portions. A zero timer or a
  // queued call would run every portion before the first frame. The panel's
  // end drops the event.
  QCoreApplication::postEvent(this, new QEvent(nextPortionEvent()), Qt::LowEventPriority);
}

void PerformanceMaintenanceView::customEvent(QEvent* event) {
  if (event->type() != nextPortionEvent()) {
    QWidget::customEvent(event);
    return;
  }
  // Cleared before the test below, which may return early. Were it still set then, showEvent()
  // could not post a new event and the building would never go on.
  portionScheduled_ = false;
  // Hidden by the window (a switch to another module): the panel is on its
  // way out, or comes back through showEvent.
  if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) {
    // Only a panel hidden by an explicit call gets here. One that has not been shown yet also
    // counts as hidden, but without the explicit attribute, so its building goes on before the
    // first show.
    return;
  }
  buildNextPortion();
  scheduleNextPortion();
}

// The type is registered once, on the first call, and shared by all panels of this class;
// registering per call would use up event numbers and make the comparison in customEvent() fail.
QEvent::Type PerformanceMaintenanceView::nextPortionEvent() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Adds one portion and moves nextPortion_ on. Portions 0 to 2 make the chores, 3 the snapshots,
// and any later value the startup items, so isBuilt() has to turn true right after that one or a
// second such card would follow.
void PerformanceMaintenanceView::buildNextPortion() {
  if (isBuilt()) {
    return;
  }
  // In the column's order, before the spinner.
  const int at = column_->indexOf(building_);
  // The chores' card comes with its first tiles, the other tiles in two
  // more turns: nine at once were the longest turn (10-36 ms).
  switch (nextPortion_) {
    case 0:
      // The card comes first because addTaskTiles() puts its tiles in the grid made here.
      column_->insertWidget(at, makeMaintenanceCard());
      addTaskTiles(0, 3);
      break;
    case 1:
      // The bounds are positions in the list of chore kinds, the upper one excluded: 0 to 2, then
      // 3 to 5, then 6 to 8. Kinds without a card are skipped, so a turn can add fewer than three
      // tiles.
      addTaskTiles(3, 6);
      break;
    case 2:
      addTaskTiles(6, 9);
      break;
    case 3:
      column_->insertWidget(at, makeSnapshotsCard());
      break;
    default:
      column_->insertWidget(at, makeAgentsCard());
      break;
  }
  ++nextPortion_;
  if (isBuilt()) {
    // Deleting the spinner also takes it out of the column. It happens only after the last card is
    // in, because the insert position is looked up from it.
    delete building_;
    building_ = nullptr;
  }
  // The new widgets have no texts or states yet; reading the view model here fills them before
  // they are painted.
  readViewModel();
}

void PerformanceMaintenanceView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Takes up a building that stopped while the panel was hidden. Once the panel is built, or with
  // an event already queued, this does nothing.
  scheduleNextPortion();
}

QWidget* PerformanceMaintenanceView::makeSuiteStrip() {
  // No summary and no process-killer status: the counted chips stay plain.
  suiteStrip_ = new vorn::VornSuiteQuickActionsStrip(
      vorn::VornSuiteApp::sorvik, std::nullopt, std::nullopt, viewModel_.language.get(), false,
      [vm = &viewModel_](const std::string& message, bool succeeded) {
        // The flag is inverted: the strip reports success, while the toast is given true for a
        // failure. The callback holds the view model and not the panel, so the view model has to
        // outlive the strip.
        vm->showToast(vorn::VornBilingualText::untranslated(message), !succeeded);
      });
  // Rounded like the cards around it.
  suiteStrip_->setBackgroundCornerRadius(12);
  return suiteStrip_;
}

QWidget* PerformanceMaintenanceView::makeVirtualMemoryCard() {
  // The shared status is not owned by the panel. The constructor's connection and readViewModel()
  // both use this pointer, so this function has to run before either.
  suiteStatus_ = &SuiteLiveStatus::shared();
  virtualMemoryCard_ = new vorn::VornVirtualMemoryGaugeCard(
      suiteStatus_->snapshot().summary, viewModel_.language.get(), vorn::suiteTeal,
      vorn::VornSuiteApp::sorvik, [vm = &viewModel_](const std::string& message, bool succeeded) {
        vm->showToast(vorn::VornBilingualText::untranslated(message), !succeeded);
      });
  return virtualMemoryCard_;
}

// Makes the widgets only; title, pressure badge, pill texts and total stay blank until
// readViewModel() sets them.
QWidget* PerformanceMaintenanceView::makeMemoryCard() {
  auto* card = new QWidget;
  auto* layout = column(card, 10);
  auto* header = new QWidget;
  auto* headerLayout = row(header, 8);
  memorySymbol_ = new QLabel;
  memorySymbol_->setFixedSize(16, 16);
  memoryTitle_ = cardLabel(15, QFont::DemiBold, style::token(VornGlassTokens::textPrimary));
  pressureText_ = cardLabel(style::caption2, QFont::Bold, Qt::white);
  pressureText_->setMinimumWidth(0);
  pressureBadge_ = new ShapeBackground(Qt::transparent, Qt::transparent, -1);
  auto* badgeLayout = row(pressureBadge_, 0);
  badgeLayout->setContentsMargins(8, 3, 8, 3);
  badgeLayout->addWidget(pressureText_);
  refreshAll_ = new vorn::VornGlassButton("arrow.clockwise", QString());
  // readViewModel() disables this button while an audit is running, so a second click cannot start
  // another one.
  connect(refreshAll_, &QAbstractButton::clicked, this, [this] { viewModel_.scanPerformanceAudit(); });
  headerLayout->addWidget(memorySymbol_);
  headerLayout->addWidget(memoryTitle_);
  headerLayout->addWidget(pressureBadge_);
  headerLayout->addStretch(1);
  headerLayout->addWidget(refreshAll_);
  layout->addWidget(header);
  bar_ = new MemoryUsageBar;
  layout->addWidget(bar_);
  // The figures flow on to a second line where the card is narrower than
  // all of them in a row (a small window, long Turkish titles): a row held
  // them to its width and cut the last of them.
  auto* figures = new QWidget;
  auto* figuresLayout = new vorn::VornFlowLayout(14, 4, figures);
  figuresLayout->setContentsMargins(0, 0, 0, 0);
  // An empty snapshot is enough here, since just the number of pills and their dot colours are
  // used. Titles and values, and with them the language, come in readViewModel(), which goes
  // through the pills in the same order and relies on the same count.
  const auto pills = perf::memoryPills(MemoryTelemetrySnapshot(0, 0, 0, 0, 0, 0, 0, 0, MemoryPressureLevel::nominal, {}),
                                       vorn::VornLanguage::en);
  for (size_t index = 0; index < pills.size(); ++index) {
    auto* pill = new QWidget;
    auto* pillLayout = row(pill, 5);
    auto* dot = new ShapeBackground(pills[index].dot, Qt::transparent, -1);
    dot->setFixedSize(7, 7);
    pillTitles_[index] = cardLabel(style::caption2, QFont::Normal, style::token(VornGlassTokens::textMuted));
    pillValues_[index] = cardLabel(style::caption2, QFont::DemiBold, style::token(VornGlassTokens::textPrimary));
    pillLayout->addWidget(dot, 0, Qt::AlignVCenter);
    pillLayout->addWidget(pillTitles_[index]);
    pillLayout->addWidget(pillValues_[index]);
    figuresLayout->addWidget(pill);
  }
  total_ = cardLabel(style::caption, QFont::DemiBold, style::token(VornGlassTokens::textSecondary));
  figuresLayout->addWidget(total_);
  layout->addWidget(figures);
  return new vorn::VornGlassCard(16, 14, card);
}

// Leaves the grid empty; the tiles are added by addTaskTiles(). A non-null taskGrid_ tells
// readViewModel() that this card exists.
QWidget* PerformanceMaintenanceView::makeMaintenanceCard() {
  auto* card = new QWidget;
  auto* layout = column(card, 10);
  layout->addWidget(titled("wrench.and.screwdriver.fill", maintenanceTitle_, 14));
  taskGrid_ = new shellWidgets::AdaptiveGrid(235, 10);
  layout->addWidget(taskGrid_);
  return new vorn::VornGlassCard(14, 14, card);
}

// Adds the tiles for the kinds from first up to but not including last, stopping early at the end
// of the list, so a range that reaches past it is harmless.
void PerformanceMaintenanceView::addTaskTiles(size_t first, size_t last) {
  const auto kinds = allMaintenanceTaskKinds();
  for (size_t at = first; at < last && at < kinds.size(); ++at) {
    const MaintenanceTaskKind kind = kinds[at];
    if (!perf::hasChoreCard(kind)) {
      continue;
    }
    // Stored under the kind's own index and not its place in the range, so readViewModel() finds
    // the same entry. A kind without a card leaves its entry unfilled, which shows there as a null
    // run button.
    TaskTile& tile = tiles_[index(kind)];
    auto* box = new ShapeBackground(style::token(VornGlassTokens::surface2), style::token(VornGlassTokens::borderSubtle), 10);
    auto* boxLayout = column(box, 7);
    boxLayout->setContentsMargins(11, 11, 11, 11);
    auto* top = new QWidget;
    auto* topLayout = row(top, 6);
    topLayout->addWidget(shellWidgets::symbolLabel(symbolName(kind), 14, style::accent()));
    topLayout->addStretch(1);
    tile.spinner = new vorn::VornActivitySpinner(vorn::VornActivitySpinner::miniSide, style::accent());
    // Spinner and run button share a place in the row: readViewModel() shows the spinner while the
    // chore runs and the button otherwise.
    tile.spinner->hide();
    tile.run = new vorn::VornGlassButton(QString());
    tile.run->setLabelFont(style::font(style::caption2, QFont::DemiBold));
    topLayout->addWidget(tile.spinner, 0, Qt::AlignVCenter);
    topLayout->addWidget(tile.run);
    connect(tile.run, &QAbstractButton::clicked, this, [this, kind] { viewModel_.executeMaintenanceTask(kind); });
    tile.title = cardLabel(12.5, QFont::DemiBold, style::token(VornGlassTokens::textPrimary), true);
    // The whole description and the whole result: a row of cards is as tall
    // as its tallest.
    tile.description = cardLabel(style::caption2, QFont::Normal, style::token(VornGlassTokens::textSecondary), true);
    tile.description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tile.resultRow = new QWidget;
    auto* resultLayout = row(tile.resultRow, 4);
    resultLayout->setContentsMargins(0, 2, 0, 0);
    tile.resultIcon = new QLabel;
    tile.resultIcon->setFixedSize(10, 10);
    tile.resultText = cardLabel(10, QFont::Normal, style::token(VornGlassTokens::textPrimary), true);
    resultLayout->addWidget(tile.resultIcon, 0, Qt::AlignTop);
    resultLayout->addWidget(tile.resultText, 1);
    // Stays hidden until the chore has a result to report.
    tile.resultRow->hide();
    boxLayout->addWidget(top);
    boxLayout->addWidget(tile.title);
    boxLayout->addWidget(tile.description);
    boxLayout->addWidget(tile.resultRow);
    boxLayout->addStretch(1);
    taskGrid_->addCard(box);
  }
}

// 0 means that the chores' card has not been built yet.
int PerformanceMaintenanceView::taskGridColumns() const { return taskGrid_ != nullptr ? taskGrid_->columns() : 0; }

QWidget* PerformanceMaintenanceView::makeSnapshotsCard() {
  auto* card = new QWidget;
  auto* layout = column(card, 8);
  auto* header = new QWidget;
  auto* headerLayout = row(header, 8);
  headerLayout->addWidget(titled("clock.arrow.2.circlepath", snapshotsTitle_, 13.5), 1);
  layout->addWidget(header);
  // No thinning button: the tool that took the snapshots keeps them and knows
  // which it still needs; the note says so where the button would be.
  thinningNote_ = cardLabel(style::caption, QFont::Normal, style::token(VornGlassTokens::textSecondary), true);
  layout->addWidget(thinningNote_);
  // The rows are made once, blank and hidden; readViewModel() shows as many as it needs and sets
  // their texts. No more snapshots can be listed than there are rows here.
  for (size_t index = 0; index < snapshotRows_.size(); ++index) {
    snapshotRows_[index] = new QWidget;
    auto* rowLayout = row(snapshotRows_[index], 6);
    rowLayout->setContentsMargins(0, 2, 0, 2);
    rowLayout->addWidget(shellWidgets::symbolLabel("externaldrive.badge.timemachine", 11, QColor(0x38, 0xBD, 0xF8)));
    snapshotNames_[index] = shellWidgets::textLabel(style::caption, QFont::Normal, style::token(VornGlassTokens::textPrimary));
    snapshotNames_[index]->setFont(style::mono(style::caption));
    snapshotDates_[index] = shellWidgets::textLabel(style::caption2, QFont::Normal, style::token(VornGlassTokens::textMuted));
    rowLayout->addWidget(snapshotNames_[index], 1);
    rowLayout->addWidget(snapshotDates_[index]);
    snapshotRows_[index]->hide();
    layout->addWidget(snapshotRows_[index]);
  }
  noSnapshots_ = cardLabel(style::caption, QFont::Normal, style::token(VornGlassTokens::textSecondary), true);
  layout->addWidget(noSnapshots_);
  return new vorn::VornGlassCard(14, 14, card);
}

// Gives the names in the order shown. Before the snapshots' card is built the row pointers are
// null and the list comes back empty.
QStringList PerformanceMaintenanceView::listedSnapshots() const {
  QStringList names;
  for (size_t index = 0; index < snapshotRows_.size(); ++index) {
    // isVisibleTo() asks whether the row would show if the panel did, so the answer is right even
    // while the panel itself is off screen; isVisible() would then be false for every row.
    if (snapshotRows_[index] != nullptr && snapshotRows_[index]->isVisibleTo(this)) {
      names << snapshotNames_[index]->text();
    }
  }
  return names;
}

QWidget* PerformanceMaintenanceView::makeAgentsCard() {
  auto* card = new QWidget;
  auto* layout = column(card, 10);
  // The switch and the search stand beside the title where it is whole
  // beside them, else below it.
  QWidget* heading = titled("bolt.shield.fill", agentsTitle_, 13.5);
  auto* actions = new QWidget;
  auto* headerLayout = row(actions, 10);
  systemItems_ = new QCheckBox;
  systemItems_->setFont(style::font(style::caption));
  // toggled also fires when readViewModel() sets the box from the view model. The comparison then
  // finds both equal and stops, so the value is not written back and no further change is
  // announced.
  connect(systemItems_, &QCheckBox::toggled, this, [this](bool on) {
    if (viewModel_.showAppleStartupAgents.get() != on) {
      viewModel_.showAppleStartupAgents.set(on);
    }
  });
  search_ = new QLineEdit;
  vorn::applyGlassInputField(*search_, 7, 9, 5);
  search_->setFixedWidth(170);
  search_->setFont(style::font(style::caption));
  // textEdited fires for the user's typing but not for setText(), so readViewModel() can put a
  // text in the field without it coming back here.
  connect(search_, &QLineEdit::textEdited, this,
          [this](const QString& value) { viewModel_.startupAgentSearchText.set(value.toStdString()); });
  headerLayout->addWidget(systemItems_);
  headerLayout->addWidget(search_);
  layout->addWidget(new shellWidgets::StackingRow(heading, actions, heading, 10));
  auto* list = new QWidget;
  agentList_ = column(list, 6);
  layout->addWidget(list);
  noAgents_ = cardLabel(style::caption, QFont::Normal, style::token(VornGlassTokens::textSecondary), true);
  noAgents_->setContentsMargins(0, 12, 0, 12);
  layout->addWidget(noAgents_);
  return new vorn::VornGlassCard(14, 14, card);
}

// A row is finished when it is made: texts, colours and language are those of this moment, and
// later refreshes do not touch it. A changed item gets a new row from readViewModel().
QWidget* PerformanceMaintenanceView::makeAgentRow(const StartupAgentItem& agent) {
  const vorn::VornLanguage language = viewModel_.language.get();
  const perf::AgentRow view = perf::agentRow(agent, language);
  auto* card = new ShapeBackground(style::token(VornGlassTokens::surface2, 0.65), Qt::transparent, 9);
  auto* layout = row(card, 10);
  layout->setContentsMargins(10, 7, 10, 7);
  auto* dot = new ShapeBackground(
      view.dimmed ? style::token(VornGlassTokens::textMuted) : style::token(VornGlassTokens::success), Qt::transparent, -1);
  dot->setFixedSize(8, 8);
  layout->addWidget(dot, 0, Qt::AlignVCenter);
  auto* texts = new QWidget;
  auto* textsLayout = column(texts, 2);
  auto* first = new QWidget;
  auto* firstLayout = row(first, 6);
  QLabel* label = cardLabel(12.5, QFont::DemiBold, view.labelColour);
  label->setText(view.label);
  firstLayout->addWidget(label);
  // The badge exists only for items whose view carries its text; others get no placeholder.
  if (view.disabledBadge) {
    QLabel* off = cardLabel(10, QFont::DemiBold, style::token(VornGlassTokens::textSecondary));
    off->setObjectName(QStringLiteral("disabledBadge"));
    off->setText(*view.disabledBadge);
    off->setMinimumWidth(0);
    auto* offBadge = new ShapeBackground(Qt::transparent, style::token(VornGlassTokens::borderStrong), -1);
    auto* offLayout = row(offBadge, 0);
    offLayout->setContentsMargins(6, 2, 6, 2);
    offLayout->addWidget(off);
    firstLayout->addWidget(offBadge);
  }
  QLabel* scope = cardLabel(10, QFont::Medium, style::token(VornGlassTokens::textSecondary));
  scope->setText(view.scope);
  scope->setMinimumWidth(0);
  auto* scopeBadge = new ShapeBackground(style::token(VornGlassTokens::surface2), Qt::transparent, -1);
  auto* scopeLayout = row(scopeBadge, 0);
  scopeLayout->setContentsMargins(6, 2, 6, 2);
  scopeLayout->addWidget(scope);
  firstLayout->addWidget(scopeBadge);
  if (agent.keepAlive) {
    QLabel* keep = cardLabel(9.5, QFont::DemiBold, style::token(VornGlassTokens::warning));
    keep->setText(QStringLiteral("KeepAlive"));
    keep->setMinimumWidth(0);
    auto* keepBadge = new ShapeBackground(style::token(VornGlassTokens::warning, 0.14), Qt::transparent, -1);
    auto* keepLayout = row(keepBadge, 0);
    keepLayout->setContentsMargins(5, 2, 5, 2);
    keepLayout->addWidget(keep);
    firstLayout->addWidget(keepBadge);
  }
  firstLayout->addStretch(1);
  auto* second = new QWidget;
  auto* secondLayout = row(second, 8);
  QLabel* signature = cardLabel(10, QFont::DemiBold, view.signatureColour);
  signature->setText(view.signature);
  signature->setMinimumWidth(0);
  secondLayout->addWidget(signature);
  // Either the path or a stretch takes the rest of the line, so the signature stays at the left in
  // both cases. The path label shortens a long path instead of widening the row.
  if (!view.executable.isEmpty()) {
    auto* path = new shellWidgets::ElidedLabel;
    path->setFont(style::mono(10));
    shellWidgets::setTextColor(*path, style::token(VornGlassTokens::textMuted));
    path->setFullText(view.executable);
    secondLayout->addWidget(path, 1);
  } else {
    secondLayout->addStretch(1);
  }
  textsLayout->addWidget(first);
  textsLayout->addWidget(second);
  layout->addWidget(texts, 1);
  // Not every item can be switched; without a toggle text the row gets no button.
  if (view.toggle) {
    auto* toggle = new vorn::VornGlassButton(*view.toggle);
    toggle->setLabelFont(style::font(style::caption2, QFont::DemiBold));
    toggle->setActive(!agent.isDisabled);
    // The item's name is added because the buttons of many rows carry the same text and could not
    // be told apart when read out.
    toggle->setAccessibleName(*view.toggle + QStringLiteral(" ") + view.label);
    // The item is captured by value: the parameter refers to an element of a list local to
    // readViewModel(), which is gone by the time of a click. The two buttons below copy the path,
    // and the title where needed, for the same reason.
    connect(toggle, &QAbstractButton::clicked, this, [this, agent] { viewModel_.toggleStartupAgent(agent); });
    layout->addWidget(toggle);
  }
  auto* reveal = new shellWidgets::SymbolButton("magnifyingglass.circle", 14, style::token(VornGlassTokens::textSecondary));
  reveal->setAccessibleName(qs(vorn::vornText("Show in file manager", "Dosya yöneticisinde göster", language)));
  connect(reveal, &QAbstractButton::clicked, this, [this, path = agent.plistURL] { viewModel_.revealInFinder(path); });
  layout->addWidget(reveal);
  if (view.canTrash) {
    auto* trash = new shellWidgets::SymbolButton("trash", 14, style::token(VornGlassTokens::danger, 0.85));
    trash->setAccessibleName(qs(vorn::vornText("Move to Trash", "Çöpe Taşı", language)));
    connect(trash, &QAbstractButton::clicked, this, [this, path = agent.plistURL, title = agent.label] {
      viewModel_.requestTrash({path}, 4096, title);
    });
    layout->addWidget(trash);
  }
  return card;
}

// Brings the existing widgets in line with the view model. It can run any number of times and at
// any stage of the building: the upper cards are assumed to exist, each lower one is tested first.
void PerformanceMaintenanceView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const perf::Texts words = perf::texts(language);
  suiteStrip_->setInputs(std::nullopt, std::nullopt, language);
  virtualMemoryCard_->setSummary(suiteStatus_->snapshot().summary, language);

  // Memory.
  const Shared<MemoryTelemetrySnapshot>& sample = vm.memoryTelemetry.get();
  // Without a sample yet, zeros and nominal pressure stand in, so the card always has something to
  // show.
  const MemoryTelemetrySnapshot memory =
      sample ? *sample : MemoryTelemetrySnapshot(0, 0, 0, 0, 0, 0, 0, 0, MemoryPressureLevel::nominal, {});
  const QColor pressure = perf::pressureColour(memory.pressure);
  shellWidgets::setSymbol(*memorySymbol_, "memorychip.fill", 16, pressure);
  shellWidgets::setTextIfChanged(*memoryTitle_, words.memoryTitle);
  shellWidgets::setTextIfChanged(*pressureText_, qs(displayName(memory.pressure, language)));
  shellWidgets::setTextColor(*pressureText_, pressure);
  pressureBadge_->setColors(vorn::withAlpha(pressure, 0.16), Qt::transparent);
  style::setButtonText(refreshAll_, words.refreshAll);
  refreshAll_->setEnabled(!vm.isScanningPerformance.get());
  bar_->setMemory(memory.totalBytes, memory.usedBytes, memory.wiredBytes, memory.compressedBytes);
  const auto pills = perf::memoryPills(memory, language);
  for (size_t index = 0; index < pills.size(); ++index) {
    shellWidgets::setTextIfChanged(*pillTitles_[index], pills[index].title + QLatin1Char(':'));
    shellWidgets::setTextIfChanged(*pillValues_[index], pills[index].value);
  }
  shellWidgets::setTextIfChanged(*total_, perf::totalMemory(memory, language));

  // Chores (the lower cards once built).
  if (taskGrid_ != nullptr) {
    shellWidgets::setTextIfChanged(*maintenanceTitle_, words.maintenanceTitle);
    for (const MaintenanceTaskKind kind : allMaintenanceTaskKinds()) {
      TaskTile& tile = tiles_[index(kind)];
      // Null for a kind without a card, and also for one whose portion has not been built yet.
      if (tile.run == nullptr) {
        continue;
      }
      const perf::Tile state = perf::tile(kind, vm.runningMaintenanceKind.get(), vm.maintenanceResults.get(), language);
      style::setButtonText(tile.run, words.run);
      tile.run->setAccessibleName(words.run + QStringLiteral(" ") + qs(sorvik::title(kind, language)));
      tile.run->setEnabled(state.runEnabled);
      tile.run->setActive(state.running);
      showIf(tile.run, !state.running);
      showIf(tile.spinner, state.running);
      shellWidgets::setTextIfChanged(*tile.title, qs(sorvik::title(kind, language)));
      shellWidgets::setTextIfChanged(*tile.description, qs(sorvik::description(kind, language)));
      // The outcome has three states: none hides the row, true shows the check mark in the success
      // colour, false the triangle in the warning colour.
      showIf(tile.resultRow, state.succeeded.has_value());
      if (state.succeeded) {
        shellWidgets::setSymbol(*tile.resultIcon,
                                *state.succeeded ? "checkmark.circle.fill" : "exclamationmark.triangle.fill", 10,
                                style::token(*state.succeeded ? VornGlassTokens::success : VornGlassTokens::warning));
        shellWidgets::setTextIfChanged(*tile.resultText, state.resultSummary);
      }
    }
    // Result rows that come or go change the height of their tiles, so the grid is laid out again,
    // once after the loop and not per tile.
    taskGrid_->relayout();
  }

  // Snapshots.
  if (snapshotsTitle_ != nullptr) {
    const Shared<PerformanceAuditReport>& report = vm.performanceReport.get();
    // A missing report counts as no snapshots, so the note for an empty list shows before the
    // first audit has finished too.
    const size_t snapshotCount = report ? report->localSnapshots.size() : 0;
    shellWidgets::setTextIfChanged(*snapshotsTitle_, perf::snapshotsTitle(snapshotCount, language));
    showIf(thinningNote_, snapshotCount > 0);
    shellWidgets::setTextIfChanged(*thinningNote_, words.thinningNote);
    for (size_t index = 0; index < snapshotRows_.size(); ++index) {
      // The title gives the full count, but the rows stop at the limit. With two snapshots, and a
      // limit of at least two, rows 0 and 1 are shown and the others hidden. The report is read
      // only for listed rows, so a missing one is never dereferenced.
      const bool listed = index < std::min(snapshotCount, perf::listedSnapshotLimit);
      showIf(snapshotRows_[index], listed);
      if (listed) {
        shellWidgets::setTextIfChanged(*snapshotNames_[index], qs(report->localSnapshots[index].name));
        shellWidgets::setTextIfChanged(*snapshotDates_[index], qs(report->localSnapshots[index].dateStamp));
      }
    }
    showIf(noSnapshots_, snapshotCount == 0);
    shellWidgets::setTextIfChanged(*noSnapshots_, words.noSnapshots);
  }
  // The startup items' card is the last to be built, so everything below belongs to it. Updates
  // for other cards have to stand above this return.
  if (agentsTitle_ == nullptr) {
    return;
  }

  // Startup items: the rows are made again only when the list or the language changed.
  const std::vector<StartupAgentItem> agents = vm.filteredStartupAgents();
  // Counts the items left after the filter, so the number follows the search text and the system
  // items switch.
  shellWidgets::setTextIfChanged(*agentsTitle_, perf::agentsTitle(agents.size(), language));
  if (systemItems_->text() != words.systemItems) {
    systemItems_->setText(words.systemItems);
    systemItems_->setAccessibleName(words.systemItems);
  }
  if (systemItems_->isChecked() != vm.showAppleStartupAgents.get()) {
    systemItems_->setChecked(vm.showAppleStartupAgents.get());
  }
  search_->setPlaceholderText(words.searchAgents);
  search_->setAccessibleName(words.searchAgents);
  // setText() moves the cursor to the end, which would disturb typing in the middle of a word.
  // After the user's own edit the view model already holds the same text, so the field is left
  // alone.
  if (search_->text() != qs(vm.startupAgentSearchText.get())) {
    search_->setText(qs(vm.startupAgentSearchText.get()));
  }
  // The last test asks for rows whenever there are items but none on screen. Keeping unchanged
  // rows spares the work of making them again on each refresh, such as those for new memory
  // figures.
  if (agents != shownAgents_ || language != shownLanguage_ || (agentRows_.empty() && !agents.empty())) {
    for (QWidget* row : agentRows_) {
      // The row is destroyed at once and leaves the layout by itself. This function must therefore
      // not be called directly from the click handler of a row's button, which would return into a
      // deleted object.
      delete row;
    }
    agentRows_.clear();
    for (const StartupAgentItem& agent : agents) {
      QWidget* row = makeAgentRow(agent);
      agentList_->addWidget(row);
      agentRows_.push_back(row);
    }
    // Remembered for the next comparison, together with the language the rows were written in.
    shownAgents_ = agents;
    shownLanguage_ = language;
  }
  showIf(noAgents_, agents.empty());
  shellWidgets::setTextIfChanged(*noAgents_, words.noAgents);
}

}  // namespace sorvik

#include "moc_PerformanceMaintenanceView.cpp"
