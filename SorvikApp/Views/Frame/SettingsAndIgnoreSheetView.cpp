/*
 * Builds a fixed-size preferences sheet in Qt: switches and chip rows for automation settings, an
 * access row, and a list of ignored paths with a restore button painted into each row. Data runs
 * in a loop: a click calls the view model, the view model announces a change, and readViewModel
 * copies its state back into the widgets. The constructor has to create the widgets before the
 * first refresh, because that refresh writes to them. In the list, the delegate paints the button
 * and reports its clickable area from one shared rectangle, and restores by path, not by row.
 */
#include "SorvikApp/Views/Frame/SettingsAndIgnoreSheetView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/PreferencesPresenter.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace preferencesParts {
namespace {

namespace style = PanelStyle;
namespace prefs = PreferencesPresenter;
using shellWidgets::column;
using shellWidgets::divider;
using shellWidgets::qs;
using shellWidgets::row;
using shellWidgets::showIf;
using vorn::VornGlassTokens;

}  // namespace
}  // namespace preferencesParts

using namespace preferencesParts;

// ---- The switch ----

PreferenceSwitch::PreferenceSwitch(QWidget* parent) : QAbstractButton(parent) {
  // Checkable makes the button flip itself before it emits clicked, so the handlers get the new
  // state and a refused change has to be written back.
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the switch, but a mouse click doesn't move the focus to it, so the ring in
  // paintEvent follows keyboard focus.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PreferenceSwitch::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The inset of one pixel leaves room for antialiased edges and the focus ring. In a widget of 40
  // by 22 the track is 38 by 20, its radius 10 and the knob 16 across; the knob's left edge is at
  // 3 when off and at 21 when on.
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double radius = track.height() / 2;
  painter.setBrush(isChecked() ? style::accent() : QColor(255, 255, 255, 46));
  painter.drawRoundedRect(track, radius, radius);
  const double knob = track.height() - 4;
  const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
  if (hasFocus()) {
    painter.setPen(QPen(style::token(VornGlassTokens::textPrimary), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(track, radius, radius);
  }
}

// ---- The ignore list ----

void IgnoreListModel::setEntries(std::vector<IgnoredPathEntry> entries) {
  // Each refresh of the sheet passes the whole list. A reset throws away state the view holds,
  // such as its current item, so an equal list stops here.
  if (entries == entries_) {
    return;
  }
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

int IgnoreListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant IgnoreListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const IgnoredPathEntry& entry = entries_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return qs(vorn::unicode::displayText(entry.label));
    case pathRole:
    case Qt::ToolTipRole:
      // Shown text goes through displayText and may differ from the stored path, so it serves for
      // display only; itemPath asks the model itself for the path to restore.
      return qs(vorn::unicode::displayText(entry.path));
    default:
      return {};
  }
}

namespace {
// One id ties three places together: the target declared in the constructor, the area returned by
// targets and the check in trigger.
constexpr int restoreId = 1;
}  // namespace

IgnoreListDelegate::IgnoreListDelegate(std::function<void(const std::string&)> restore, QObject* parent)
    // The button is drawn as the glass button draws itself, by the row.
    : RowActionDelegate({{.id = restoreId, .look = Look::painted}}, parent), restore_(std::move(restore)) {}

std::vector<RowActionDelegate::Target> IgnoreListDelegate::targets(const QRect& rowRect, const QModelIndex& index) const {
  if (!index.isValid()) {
    return {};
  }
  // Clicks are matched against the rectangle that paintRow draws into, so the painted button and
  // the area that reacts can't drift apart.
  return {{restoreId, QRectF(restoreRect(rowRect)), 0}};
}

std::optional<std::string> IgnoreListDelegate::itemPath(const QModelIndex& index) const {
  // The cast gives null for an invalid index and for another kind of model, such as a proxy, whose
  // rows might not match the entries.
  const auto* entries = dynamic_cast<const IgnoreListModel*>(index.model());
  if (entries == nullptr || index.row() < 0 || index.row() >= entries->rowCount()) {
    return std::nullopt;
  }
  return entries->pathAt(index.row());
}

bool IgnoreListDelegate::trigger(int row, int id) {
  // A missing view or a row that no longer exists yields no path, and the click is then refused
  // with false instead of restoring something else.
  const std::optional<std::string> path = view() != nullptr ? itemPath(view()->model()->index(row, 0)) : std::nullopt;
  if (id != restoreId || !path) {
    return false;
  }
  // Restored after the event, by its path: the list is rebuilt under the
  // click, and by then another entry may stand in this row.
  return runAfterEvent([this, path = *path] { restore_(path); });
}

QRect IgnoreListDelegate::restoreRect(const QRect& row) const {
  // Must be the font that paintRow uses for the button's text, or the measured width won't fit it.
  const QFontMetrics metrics(style::font(style::caption2, QFont::DemiBold));
  const int width = metrics.horizontalAdvance(restoreText_) + 2 * static_cast<int>(vorn::VornGlassButton::horizontalPadding);
  const int height = metrics.height() + 2 * static_cast<int>(vorn::VornGlassButton::verticalPadding) - 2;
  // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1. In a
  // row from 0 to 299 with a button 60 wide, the left edge is 299 - 8 - 60 + 1 = 232 and the last
  // pixel 291, which leaves 8 free. The width follows the length of the restore text.
  return {row.right() - 8 - width + 1, row.center().y() - height / 2, width, height};
}

QSize IgnoreListDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const {
  // The same for each row, which the view relies on through setUniformItemSizes: it may measure
  // one item and reuse the result.
  return {200, rowHeight};
}

void IgnoreListDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect row = option.rect;
  vorn::glassShape::fillAndStrokeInside(painter, QRectF(row), 8, style::token(VornGlassTokens::surface2),
                                        Qt::transparent);
  const int iconSide = 12;
  const QPixmap icon = vorn::VornSymbolIcon::pixmap("eye.slash.fill", iconSide, style::accent(),
                                                    painter.device()->devicePixelRatioF());
  painter.drawPixmap(QPoint(row.left() + 8, row.center().y() - iconSide / 2), icon);

  const QRect button = restoreRect(row);
  const int textLeft = row.left() + 8 + iconSide + 10;
  // With the row from 0 to 299 and the button at 232, the text starts at 30 and gets 232 - 10 - 30
  // = 192 pixels. A long button text in a narrow row would make this negative, so it stops at 0.
  const int textWidth = std::max(0, button.left() - 10 - textLeft);
  const QFont labelFont = style::font(style::caption, QFont::DemiBold);
  const QFont pathFont = style::mono(10);
  const int labelHeight = QFontMetrics(labelFont).height();
  const int pathHeight = QFontMetrics(pathFont).height();
  // Centres the two lines and the pixel between them as one block: with heights of 16 and 13 the
  // block is 30 high and starts 15 above the centre.
  const int top = row.center().y() - (labelHeight + 1 + pathHeight) / 2;
  painter.setFont(labelFont);
  painter.setPen(style::token(VornGlassTokens::textPrimary));
  painter.drawText(QRect(textLeft, top, textWidth, labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
  painter.setFont(pathFont);
  painter.setPen(style::token(VornGlassTokens::textMuted));
  // Cut in the middle, so the start of the path and the name at its end both stay readable; the
  // tooltip gives the path without the cut.
  const QString path = QFontMetrics(pathFont).elidedText(index.data(IgnoreListModel::pathRole).toString(),
                                                         Qt::ElideMiddle, textWidth);
  painter.drawText(QRect(textLeft, top + labelHeight + 1, textWidth, pathHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    path);

  vorn::glassShape::fillAndStrokeInside(painter, QRectF(button), vorn::VornGlassButton::cornerRadius,
                                        style::token(VornGlassTokens::surface2),
                                        style::token(VornGlassTokens::borderSubtle));
  painter.setFont(style::font(style::caption2, QFont::DemiBold));
  painter.setPen(style::token(VornGlassTokens::textPrimary));
  painter.drawText(button, Qt::AlignCenter, restoreText_);
}

// ---- The sheet ----

SettingsAndIgnoreSheetView::SettingsAndIgnoreSheetView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("preferencesSheet"));
  setFixedSize(sheetSize);
  const QColor primary = style::token(VornGlassTokens::textPrimary);
  const QColor secondary = style::token(VornGlassTokens::textSecondary);
  const QColor muted = style::token(VornGlassTokens::textMuted);

  // Many widgets below are created without a parent; adding them to a layout hands them to the
  // widget that owns it, which later deletes them.
  auto* ground = new vorn::VornGroundBackground(vorn::VornProductPalette::deepEmerald);
  auto* outer = column(this, 0);
  outer->addWidget(ground);
  auto* content = column(ground, 14);
  content->setContentsMargins(18, 18, 18, 18);

  // Header.
  auto* header = new QWidget;
  auto* headerLayout = row(header, 10);
  headerLayout->addWidget(shellWidgets::symbolLabel("gearshape.fill", 18, style::accent()));
  auto* titles = new QWidget;
  auto* titlesLayout = column(titles, 2);
  title_ = shellWidgets::textLabel(16, QFont::Bold, Qt::white);
  subtitle_ = shellWidgets::textLabel(style::caption, QFont::Normal, secondary);
  titlesLayout->addWidget(title_);
  titlesLayout->addWidget(subtitle_);
  headerLayout->addWidget(titles, 1);
  done_ = new vorn::VornPrimaryButton(QString());
  headerLayout->addWidget(done_);
  // The handler only lowers the view model's flag; it doesn't close the widget itself.
  connect(done_, &QAbstractButton::clicked, this, [this] { viewModel_.showSettingsSheet.set(false); });
  content->addWidget(header);

  // Automation and guards.
  auto* automation = new QWidget;
  auto* automationLayout = column(automation, 12);
  section_ = shellWidgets::textLabel(style::caption2, QFont::Bold, muted);
  automationLayout->addWidget(section_);
  // The index is the contract with readViewModel, whose rows array lists the texts in this order:
  // login 0, guard 1, threshold 2, reminder 3, access 4. Moving a row in one place only would put
  // titles on the wrong controls.
  const auto labelColumn = [&](size_t index) {
    auto* box = new QWidget;
    auto* layout = column(box, 1);
    rowTitles_[index] = shellWidgets::textLabel(style::callout, QFont::Medium, primary);
    rowDetails_[index] = shellWidgets::textLabel(style::caption2, QFont::Normal, secondary);
    rowDetails_[index]->setWordWrap(true);
    layout->addWidget(rowTitles_[index]);
    layout->addWidget(rowDetails_[index]);
    return box;
  };
  const auto addRow = [&](size_t index, QWidget* trailing) {
    auto* line = new QWidget;
    auto* layout = row(line, 12);
    layout->addWidget(labelColumn(index), 1);
    layout->addWidget(trailing, 0, Qt::AlignVCenter);
    automationLayout->addWidget(line);
  };
  login_ = new PreferenceSwitch;
  guard_ = new PreferenceSwitch;
  addRow(0, login_);
  // What the login entry starts instead of this application.
  loginProblem_ = shellWidgets::textLabel(style::caption2, QFont::Medium, style::token(VornGlassTokens::warning));
  loginProblem_->setWordWrap(true);
  loginProblem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  automationLayout->addWidget(loginProblem_);
  automationLayout->addWidget(divider());
  addRow(1, guard_);
  automationLayout->addWidget(divider());
  // The switches show what the view model publishes after the write, so a
  // refused change (the system kept the autostart entry as it was) snaps back.
  // The entry is written on a worker: the switch keeps the click until the
  // answer (its toast) refreshes the sheet, rather than snapping back first.
  connect(login_, &QAbstractButton::clicked, this, [this](bool on) { viewModel_.setLaunchAtLogin(on); });
  connect(guard_, &QAbstractButton::clicked, this, [this](bool on) {
    viewModel_.setAppTrashGuardEnabled(on);
    // refresh_ is created further down, but this runs only on a click, after the constructor is
    // done.
    refresh_->runNow();
  });

  auto* thresholdChips = new QWidget;
  auto* thresholdLayout = row(thresholdChips, 4);
  // Chip and option share an index, so the options need at least as many entries as there are
  // chips. The index is captured by value; a reference would dangle after the loop.
  for (size_t index = 0; index < thresholdChips_.size(); ++index) {
    thresholdChips_[index] = new vorn::VornGlassButton(prefs::thresholdChipTitle(prefs::thresholdOptions[index]));
    thresholdLayout->addWidget(thresholdChips_[index]);
    connect(thresholdChips_[index], &QAbstractButton::clicked, this,
            [this, index] { viewModel_.setLowDiskThresholdGB(prefs::thresholdOptions[index]); });
  }
  addRow(2, thresholdChips);
  automationLayout->addWidget(divider());
  auto* reminderChips = new QWidget;
  auto* reminderLayout = row(reminderChips, 4);
  for (size_t index = 0; index < reminderChips_.size(); ++index) {
    reminderChips_[index] = new vorn::VornGlassButton(QString());
    reminderLayout->addWidget(reminderChips_[index]);
    connect(reminderChips_[index], &QAbstractButton::clicked, this,
            [this, index] { viewModel_.setReminderIntervalDays(prefs::reminderOptions[index].days); });
  }
  addRow(3, reminderChips);
  automationLayout->addWidget(divider());

  // Access: the title with its badge over the description, then the button.
  auto* accessRow = new QWidget;
  auto* accessLayout = row(accessRow, 12);
  auto* accessText = new QWidget;
  auto* accessTextLayout = column(accessText, 1);
  auto* accessTitleRow = new QWidget;
  auto* accessTitleLayout = row(accessTitleRow, 6);
  // Built by hand rather than by addRow, since the badge shares the title's line; it still fills
  // slot 4, so the loop in readViewModel can set its texts.
  rowTitles_[4] = shellWidgets::textLabel(style::callout, QFont::Medium, primary);
  badgeText_ = shellWidgets::textLabel(style::caption2, QFont::Bold, secondary);
  badge_ = new shellWidgets::ShapeBackground(Qt::transparent, Qt::transparent, -1);
  auto* badgeLayout = row(badge_, 0);
  badgeLayout->setContentsMargins(7, 2, 7, 2);
  badgeLayout->addWidget(badgeText_);
  accessTitleLayout->addWidget(rowTitles_[4]);
  accessTitleLayout->addWidget(badge_);
  accessTitleLayout->addStretch(1);
  rowDetails_[4] = shellWidgets::textLabel(style::caption2, QFont::Normal, secondary);
  rowDetails_[4]->setWordWrap(true);
  accessTextLayout->addWidget(accessTitleRow);
  accessTextLayout->addWidget(rowDetails_[4]);
  privacy_ = new vorn::VornGlassButton(QString());
  accessLayout->addWidget(accessText, 1);
  accessLayout->addWidget(privacy_, 0, Qt::AlignVCenter);
  automationLayout->addWidget(accessRow);
  // Asked once, at construction: later refreshes set the button's text but not its visibility.
  privacy_->setVisible(viewModel_.hasPrivacySettingsPanel("Privacy_AllFiles"));
  connect(privacy_, &QAbstractButton::clicked, this, [this] { viewModel_.openPrivacySettings("Privacy_AllFiles"); });
  content->addWidget(new vorn::VornGlassCard(14, 14, automation));

  // The ignore list.
  auto* ignore = new QWidget;
  auto* ignoreLayout = column(ignore, 10);
  auto* ignoreHeader = new QWidget;
  auto* ignoreHeaderLayout = row(ignoreHeader, 8);
  heading_ = shellWidgets::textLabel(style::caption2, QFont::Bold, muted);
  clearAll_ = new vorn::VornGlassButton(QString());
  ignoreHeaderLayout->addWidget(heading_, 1);
  ignoreHeaderLayout->addWidget(clearAll_);
  connect(clearAll_, &QAbstractButton::clicked, this, [this] { viewModel_.clearIgnoreList(); });
  problem_ = shellWidgets::textLabel(style::caption, QFont::Medium, secondary);
  problem_->setWordWrap(true);
  problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  emptyList_ = shellWidgets::textLabel(style::caption, QFont::Normal, secondary);
  emptyList_->setWordWrap(true);
  emptyList_->setContentsMargins(0, 14, 0, 14);
  model_ = new IgnoreListModel(this);
  delegate_ = new IgnoreListDelegate(
      [this](const std::string& path) { viewModel_.unignorePath(path); },
      this);
  list_ = new QListView;
  list_->setModel(model_);
  delegate_->install(*list_);
  list_->setSpacing(3);
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->viewport()->setAutoFillBackground(false);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  list_->setMouseTracking(true);
  ignoreLayout->addWidget(ignoreHeader);
  ignoreLayout->addWidget(problem_);
  ignoreLayout->addWidget(emptyList_);
  ignoreLayout->addWidget(list_);
  content->addWidget(new vorn::VornGlassCard(14, 14, ignore));
  content->addStretch(1);

  // Comes after the widgets, because readViewModel dereferences them without checks.
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // Each showing checks the access once; the badge follows.
  viewModel_.refreshFullDiskAccessStatus();
  refresh_->runNow();
}

SettingsAndIgnoreSheetView::~SettingsAndIgnoreSheetView() = default;

void SettingsAndIgnoreSheetView::refreshNow() { refresh_->runNow(); }

// Copies the view model's state to the widgets in one pass and can be repeated at will:
// setTextIfChanged and setEntries leave equal content alone. It reads through a const reference,
// so a refresh doesn't write settings.
void SettingsAndIgnoreSheetView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const prefs::Texts text = prefs::texts(language);
  setWindowTitle(text.title);
  shellWidgets::setTextIfChanged(*title_, text.title);
  shellWidgets::setTextIfChanged(*subtitle_, text.subtitle);
  style::setButtonText(done_, text.done);
  shellWidgets::setTextIfChanged(*section_, text.section);
  // Holds pointers into text, which spares copies but means that text has to outlive the loop
  // below.
  const std::array<std::pair<const QString*, const QString*>, 5> rows{{{&text.loginTitle, &text.loginDetail},
                                                                       {&text.guardTitle, &text.guardDetail},
                                                                       {&text.thresholdTitle, &text.thresholdDetail},
                                                                       {&text.reminderTitle, &text.reminderDetail},
                                                                       {&text.accessTitle, &text.accessDetail}}};
  for (size_t index = 0; index < rows.size(); ++index) {
    shellWidgets::setTextIfChanged(*rowTitles_[index], *rows[index].first);
    shellWidgets::setTextIfChanged(*rowDetails_[index], *rows[index].second);
  }

  // setChecked emits toggled but not clicked, so writing the state back doesn't call the view
  // model's setters again.
  login_->setChecked(vm.launchAtLoginEnabled.get());
  login_->setAccessibleName(text.loginTitle);
  const std::optional<std::string> loginProblem = vm.launchAtLoginProblem();
  // The label keeps its old text once the problem is gone; showIf hides it.
  if (loginProblem) {
    shellWidgets::setTextIfChanged(*loginProblem_, QString::fromStdString(*loginProblem));
  }
  showIf(loginProblem_, loginProblem.has_value());
  guard_->setChecked(vm.appTrashGuardEnabled.get());
  guard_->setAccessibleName(text.guardTitle);

  // An empty result equals no index, so the loop then marks no chip as active.
  const std::optional<size_t> threshold = prefs::activeThresholdChip(vm.lowDiskThresholdGB.get());
  for (size_t index = 0; index < thresholdChips_.size(); ++index) {
    style::setButtonText(thresholdChips_[index], prefs::thresholdChipTitle(prefs::thresholdOptions[index]));
    thresholdChips_[index]->setActive(threshold == index);
  }
  const std::optional<size_t> reminder = prefs::activeReminderChip(vm.reminderIntervalDays.get());
  for (size_t index = 0; index < reminderChips_.size(); ++index) {
    style::setButtonText(reminderChips_[index], prefs::reminderChipTitle(prefs::reminderOptions[index], language));
    reminderChips_[index]->setActive(reminder == index);
  }

  const prefs::AccessBadge badge = prefs::accessBadge(vm.hasFullDiskAccess.get(), language);
  shellWidgets::setTextIfChanged(*badgeText_, badge.text);
  shellWidgets::setTextColor(*badgeText_, badge.colour);
  // The badge's background is its text colour at 16 % opacity, so one colour sets both.
  badge_->setColors(vorn::withAlpha(badge.colour, 0.16), Qt::transparent);
  style::setButtonText(privacy_, text.privacyButton);

  const std::vector<IgnoredPathEntry>& entries = vm.ignoredEntries.get();
  shellWidgets::setTextIfChanged(*heading_, prefs::ignoreListHeading(entries.size(), language));
  list_->setAccessibleName(heading_->text());
  const std::optional<std::string> problem = vm.ignoreListProblem();
  if (problem) {
    shellWidgets::setTextIfChanged(*problem_, QString::fromStdString(*problem));
    shellWidgets::setTextColor(*problem_, prefs::ignoreListProblemColour(vm.ignoreListUnreadable()));
  }
  showIf(problem_, problem.has_value());
  style::setButtonText(clearAll_, text.clearAll);
  showIf(clearAll_, !entries.empty());
  shellWidgets::setTextIfChanged(*emptyList_, text.emptyList);
  // The list and the note for an empty list take turns; the problem text is independent and can
  // stand above either.
  showIf(emptyList_, entries.empty());
  showIf(list_, !entries.empty());
  // restoreRect measures this text, so both the painted button and its click area change with the
  // language.
  delegate_->setRestoreText(text.restore, vm.language.get());
  model_->setEntries(entries);
  // As tall as its rows, never taller than the limit: more rows scroll. On
  // a crowded sheet (descriptions that wrap) it gives way down to one row.
  const int rowHeight = IgnoreListDelegate::rowHeight + 2 * list_->spacing();
  const int rowsHeight = static_cast<int>(entries.size()) * rowHeight + 2;
  // The minimum is one row, or 2 pixels for an empty list, which is hidden anyway. The maximum
  // grows with the entries: three rows ask for three times rowHeight plus 2, until
  // listMaximumHeight caps it.
  list_->setMinimumHeight(std::min(rowsHeight, rowHeight + 2));
  list_->setMaximumHeight(std::min(rowsHeight, listMaximumHeight));
}

}  // namespace sorvik

#include "moc_SettingsAndIgnoreSheetView.cpp"
