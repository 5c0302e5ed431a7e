/*
 * Shows the developer caches found by a sweep as a list grouped by kind, with a header card,
 * Docker panel, filter bar and an empty card that replaces the list when nothing is visible. The
 * view model holds the data, filters and selection. Clicks write to it or call it, and
 * readViewModel then pulls every text, tick and enabled state back into the widgets. The list
 * model keeps only pairs of indices into the view model's sections, so refresh must follow a write
 * to them before rows resolve again. The delegate paints those rows and turns clicks on their
 * parts into view model calls.
 */
#include "SorvikApp/Views/Tools/VadUdaraView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Shared/SharedFilesNote.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "SorvikApp/Views/Tools/DevSweepPresenter.h"
#include "SorvikApp/Views/Tools/DockerDiskPanelView.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "VornKit/Utilities/PathText.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvik {
namespace {

namespace S = PanelStyle;
namespace V = DevSweepPresenter;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;
using shellWidgets::qs;

}  // namespace

// ---- Model ----

DevArtifactListModel::DevArtifactListModel(CleanWorkspaceViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel) {
  // Fills the rows at once, so a view attached later finds them without waiting for the first
  // change.
  refresh();
}

// The list is flat: a valid parent is a row, and rows have no children.
int DevArtifactListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

// Flattens the sections into rows: a header entry with item -1, then one entry per item. Sections
// of two and one items give five rows: {0,-1}, {0,0}, {0,1}, {1,-1}, {1,0}. A section without
// items still gets its header.
void DevArtifactListModel::refresh() {
  const std::vector<DevKindSection>& sections = viewModel_.cachedDevSections.get();
  std::vector<Entry> entries;
  for (size_t s = 0; s < sections.size(); ++s) {
    entries.push_back({static_cast<int>(s), -1});
    for (size_t i = 0; i < sections[s].items.size(); ++i) {
      entries.push_back({static_cast<int>(s), static_cast<int>(i)});
    }
  }
  // Equal index pairs do not prove equal content, since one item may have replaced another at the
  // same place. The write count tells the two cases apart, and comparing it first spares the walk
  // over the entries when it has moved.
  const uint64_t writes = viewModel_.cachedDevSections.writes();
  const bool sameShape = sectionWrites_ == writes && entries.size() == entries_.size() &&
                         std::equal(entries.begin(), entries.end(), entries_.begin(), [](const Entry& a, const Entry& b) {
                           return a.section == b.section && a.item == b.item;
                         });
  if (sameShape) {
    // The rows stand, but what is painted on them may not: ticks and language come from the view
    // model and are no part of an entry. So all rows are announced as changed. An empty list is
    // skipped because its last row would be -1.
    if (!entries_.empty()) {
      Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
    return;
  }
  // The entries and the write count they were built from change together inside the reset. With
  // only one of them updated, section() would refuse good rows or accept indices meant for another
  // list.
  beginResetModel();
  entries_ = std::move(entries);
  sectionWrites_ = writes;
  endResetModel();
}

// Resolves a header or item row to its section. The pointer leads into the view model's own
// vector, so use it at once and do not keep it across a write to the sections. Null means the row
// is out of range or stale.
const DevKindSection* DevArtifactListModel::section(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= entries_.size()) {
    return nullptr;
  }
  const std::vector<DevKindSection>& sections = viewModel_.cachedDevSections.get();
  const Entry& entry = entries_[static_cast<size_t>(row)];
  // Between a write to the sections and the next refresh() the stored indices belong to the former
  // list. Such rows resolve to nothing rather than to a wrong artefact, which matters most for the
  // trash button.
  if (viewModel_.cachedDevSections.writes() != sectionWrites_ ||
      static_cast<size_t>(entry.section) >= sections.size()) {
    return nullptr;
  }
  const DevKindSection& found = sections[static_cast<size_t>(entry.section)];
  // A header's item is -1 and passes this test for any section. The size is cast to int for that
  // reason: compared as size_t, -1 would become the largest value and every header would be
  // refused.
  return entry.item < static_cast<int>(found.items.size()) ? &found : nullptr;
}

// Goes through section(), so the range, staleness and item index are already checked when the item
// is taken. Headers give null, which callers use to tell that a row has no artefact.
const DevArtifactItem* DevArtifactListModel::item(int row) const {
  const DevKindSection* owner = section(row);
  if (owner == nullptr) {
    return nullptr;
  }
  const int at = entries_[static_cast<size_t>(row)].item;
  return at < 0 ? nullptr : &owner->items[static_cast<size_t>(at)];
}

// Reads the stored entries alone, without the staleness check. A stale header row therefore still
// counts as a header and keeps its height, while section() gives null for it.
bool DevArtifactListModel::isHeader(int row) const {
  return row >= 0 && static_cast<size_t>(row) < entries_.size() && entries_[static_cast<size_t>(row)].item < 0;
}

// Text for the display and accessibility roles only; the delegate paints from the items
// themselves. The item is asked for first because section() also answers for item rows, which
// would otherwise read out their group's title.
QVariant DevArtifactListModel::data(const QModelIndex& index, int role) const {
  const vorn::VornLanguage language = viewModel_.language.get();
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
    return {};
  }
  if (const DevArtifactItem* artifact = item(index.row())) {
    return qs(V::rowLabel(*artifact)) + QStringLiteral(", ") +
           qs(vorn::VornByteFormatter::format(artifact->reclaimableBytes, language));
  }
  if (const DevKindSection* owner = section(index.row())) {
    return V::groupTitle(owner->kind, language);
  }
  return {};
}

// ---- Delegate ----

DevArtifactDelegate::DevArtifactDelegate(CleanWorkspaceViewModel& viewModel, DevArtifactListModel& model,
                                         QObject* parent)
    // The sweep names its ignore button in Turkish by the shorter name.
    : RowActionDelegate({checkBox(static_cast<int>(Part::checkBox)),
                         ignoreButton(static_cast<int>(Part::ignore)).withTurkishTip("Yoksayılanlara Ekle"),
                         revealButton(static_cast<int>(Part::reveal)), trashButton(static_cast<int>(Part::trash))},
                        parent),
      viewModel_(viewModel),
      model_(model) {}

vorn::VornLanguage DevArtifactDelegate::language() const { return viewModel_.language.get(); }

QSize DevArtifactDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The option's rectangle can be narrower than a usable row, or empty before the view is laid
  // out, so the hint never falls below 400.
  const int width = std::max(option.rect.width(), 400);
  if (model_.isHeader(index.row())) {
    // The gap between groups belongs to the header below it and lies above its card. The first
    // header has none, so the list starts flush at the top. paintRow skips the same gap and must
    // agree with this.
    return {width, static_cast<int>(headerHeight + (model_.isFirstHeader(index.row()) ? 0 : sectionGap))};
  }
  return {width, static_cast<int>(rowHeight + rowSpacing)};
}

// The one source of an item row's geometry: targets() and paintRow() both use it, so a button is
// hit where it is drawn. The fixed columns are placed from the right edge inwards, and the names
// get what remains.
DevArtifactDelegate::RowLayout DevArtifactDelegate::rowLayout(const QRect& rect) {
  RowLayout layout;
  // Takes off at the bottom the rowSpacing that sizeHint added, which leaves the visible gap
  // between rows.
  layout.row = QRectF(rect).adjusted(14, 0, -18, -rowSpacing);
  const QRectF inner = layout.row.adjusted(8, 6, -8, -6);
  const double middle = inner.center().y();
  layout.checkBox = QRectF(inner.left(), middle - 7.5, 15, 15);
  double right = inner.right();
  // Cuts a slot 18 high from the right end, centred on the row, and moves the edge past it and a
  // gap of 10. The calls thus run from right to left, and changing their order changes the order
  // on screen. In a row 400 wide the edge starts at 374: trash takes 356 to 374, reveal 328 to
  // 346, ignore 300 to 318.
  const auto take = [&](double width) {
    const QRectF slot(right - width, middle - 9, width, 18);
    right -= width + 10;
    return slot;
  };
  layout.trash = take(18);
  layout.reveal = take(18);
  layout.ignore = take(18);
  // Not cut by take(), since the size uses the full inner height. In the row 400 wide it spans 212
  // to 290, and the age slot after it 132 to 202.
  layout.size = QRectF(right - 78, inner.top(), 78, inner.height());
  right -= 78 + 10;
  layout.age = take(70);
  const double left = layout.checkBox.right() + 10;
  // What is left between the check box and the age slot, less 8 more. In the row 400 wide that is
  // 122 - 8 - 47 = 67. On a narrower one it could turn negative, hence the floor of zero.
  const double width = std::max(0.0, right - 8 - left);
  layout.project = QRectF(left, inner.top() - 1, width, 16);
  layout.path = QRectF(left, inner.top() + 16, width, 14);
  return layout;
}

// Header and stale rows offer no targets, so nothing on them can be clicked. The ids are Part
// values cast to int, the same ones the constructor gave to the buttons. The check box also
// carries its present ticked state.
std::vector<RowActionDelegate::Target> DevArtifactDelegate::targets(const QRect& rowRect,
                                                                  const QModelIndex& index) const {
  const auto* artifact = model_.item(index.row());
  if (artifact == nullptr) {
    return {};
  }
  const RowLayout layout = rowLayout(rowRect);
  return {{static_cast<int>(Part::checkBox), layout.checkBox, 4,
           viewModel_.selectedDevArtifactIDs.get().contains(artifact->id)},
          {static_cast<int>(Part::ignore), layout.ignore, 3},
          {static_cast<int>(Part::reveal), layout.reveal, 3},
          {static_cast<int>(Part::trash), layout.trash, 3}};
}

// Paints a group's card. The caller has already taken the gap off the rectangle, so first and
// later headers look alike.
void DevArtifactDelegate::paintHeader(QPainter& painter, const QRectF& rect, const DevKindSection& section) const {
  const vorn::VornLanguage language = viewModel_.language.get();
  const QRectF card = rect.adjusted(0, 0, -4, -4);
  vorn::glassShape::fillAndStrokeInside(painter, card, 14, S::token(Tokens::surface1), S::token(Tokens::borderSubtle));
  const QRectF inner = card.adjusted(14, 8, -14, -8);
  const QColor colour = V::kindColour(section.kind);
  const QRectF square(inner.left(), inner.center().y() - 13, 26, 26);
  painter.setPen(Qt::NoPen);
  painter.setBrush(V::kindColour(section.kind, 0.16));
  painter.drawRoundedRect(square, 7, 7);
  symbols().draw(painter, square.adjusted(6, 6, -6, -6), symbolName(section.kind), colour);
  const QString total = qs(vorn::VornByteFormatter::format(section.totalBytes, language));
  const QFont totalFont = S::mono(13.5, QFont::Bold);
  // The total is measured before the titles are placed, because it keeps its full width and they
  // take the rest. With 300 inside the card and a total of 60, the titles start at 36 and get 300
  // - 60 - 10 - 36 = 194.
  const double totalWidth = QFontMetricsF(totalFont).horizontalAdvance(total) + 2;
  painter.setFont(totalFont);
  painter.setPen(colour);
  painter.drawText(QRectF(inner.right() - totalWidth, inner.top(), totalWidth, inner.height()),
                   Qt::AlignVCenter | Qt::AlignRight, total);
  const double left = square.right() + 10;
  const double width = std::max(0.0, inner.right() - totalWidth - 10 - left);
  painter.setFont(S::font(13.5, QFont::DemiBold));
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(QRectF(left, inner.top(), width, 18), Qt::AlignVCenter | Qt::AlignLeft,
                   V::groupTitle(section.kind, language));
  painter.setFont(S::font(S::caption));
  painter.setPen(S::token(Tokens::textSecondary));
  painter.drawText(QRectF(left, inner.top() + 18, width, 15), Qt::AlignVCenter | Qt::AlignLeft,
                   V::groupSubtitle(section.kind, section.items.size(), language));
}

void DevArtifactDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const int row = index.row();
  const DevKindSection* section = model_.section(row);
  // A row that went stale since the last refresh is left blank for this paint.
  if (section == nullptr) {
    return;
  }
  if (model_.isHeader(row)) {
    const double gap = model_.isFirstHeader(row) ? 0 : sectionGap;
    paintHeader(painter, QRectF(option.rect).adjusted(0, gap, 0, 0), *section);
    return;
  }
  // Dereferenced without a test: section() gave a section and the row is no header, so its item
  // index is within that section.
  const DevArtifactItem& artifact = *model_.item(row);
  const vorn::VornLanguage language = viewModel_.language.get();
  const RowLayout layout = rowLayout(option.rect);
  // The tick comes from the view model's set of ids, not from the view's selection, which the
  // panel switches off.
  const bool selected = viewModel_.selectedDevArtifactIDs.get().contains(artifact.id);
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(S::token(Tokens::surface2));
    painter.drawRoundedRect(layout.row, 8, 8);
  }
  paintCheckBox(painter, layout.checkBox, selected);
  // Project name, then the folder chip.
  const QFont projectFont = S::font(12.5, QFont::DemiBold);
  const QString project = qs(artifact.projectName);
  // The name gets at most 60% of the line, so that the folder chip has room beside it. On a line
  // of 200, a name measuring 150 is cut to 120 and the chip starts at 126. The extra 1 keeps a
  // name that just fits from being elided through rounding.
  const double projectWidth =
      std::min(layout.project.width() * 0.6, QFontMetricsF(projectFont).horizontalAdvance(project) + 1);
  painter.setFont(projectFont);
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(QRectF(layout.project.left(), layout.project.top(), projectWidth, layout.project.height()),
                    Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetricsF(projectFont).elidedText(project, Qt::ElideRight, projectWidth));
  const QFont chipFont = S::mono(S::caption2);
  const QString folder = qs(vorn::lastPathComponent(artifact.url));
  // The text is centred in the chip, so the 12 makes 6 on each side.
  const double chipWidth = QFontMetricsF(chipFont).horizontalAdvance(folder) + 12;
  const QRectF chip(layout.project.left() + projectWidth + 6, layout.project.center().y() - 7, chipWidth, 14);
  painter.setPen(Qt::NoPen);
  painter.setBrush(S::token(Tokens::surface2));
  painter.drawPath(vorn::glassShape::capsule(chip));
  painter.setFont(chipFont);
  painter.setPen(S::accent());
  painter.drawText(chip, Qt::AlignCenter, folder);
  const QFont pathFont = S::font(S::caption2);
  painter.setFont(pathFont);
  painter.setPen(S::token(Tokens::textMuted));
  // The path is elided after withNote has been applied, so the line as a whole is measured against
  // the slot. The cut falls in the middle, which keeps both the start and the end readable.
  ListRowPainting::paintTextLine(
      painter, layout.path, Qt::AlignVCenter | Qt::AlignLeft,
      QFontMetricsF(pathFont).elidedText(qs(SharedFilesNote::withNote(artifact.url, artifact.blocks, language)),
                                         Qt::ElideMiddle, layout.path.width()));
  // Age badge.
  const V::AgeBadge badge = V::ageBadge(artifact.daysSinceModified, language);
  const QFont badgeFont = S::mono(S::caption2);
  // The badge is as wide as its text plus 14, up to the slot's 70, and sits at the slot's right
  // end so that badges line up down the list. Text 40 wide gives a capsule of 54 with 16 left free
  // before it.
  const double badgeWidth = std::min(layout.age.width(), QFontMetricsF(badgeFont).horizontalAdvance(badge.text) + 14);
  const QRectF capsule(layout.age.right() - badgeWidth, layout.age.top(), badgeWidth, layout.age.height());
  painter.setPen(Qt::NoPen);
  painter.setBrush(S::token(Tokens::surface2));
  painter.drawPath(vorn::glassShape::capsule(capsule));
  painter.setFont(badgeFont);
  painter.setPen(S::token(badge.warning ? Tokens::warning : Tokens::textSecondary));
  painter.drawText(capsule, Qt::AlignCenter, badge.text);
  painter.setFont(S::mono(12.5, QFont::DemiBold));
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(layout.size, Qt::AlignVCenter | Qt::AlignRight,
                   qs(vorn::VornByteFormatter::format(artifact.reclaimableBytes, language)));
}

// Headers and stale rows have no path.
std::optional<std::string> DevArtifactDelegate::itemPath(const QModelIndex& index) const {
  const DevArtifactItem* item = model_.item(index.row());
  return item != nullptr ? std::optional<std::string>(item->url) : std::nullopt;
}

// Carries out the action of one part of a row. False means nothing was started: a header, a stale
// row or no part.
bool DevArtifactDelegate::activate(int row, Part part) {
  const DevArtifactItem* artifact = model_.item(row);
  if (artifact == nullptr || part == Part::none) {
    return false;
  }
  // The handlers passed to runAfterEvent hold copies, not the pointer: it leads into the published
  // sections and is good only until they are written again.
  const DevArtifactItem copy = *artifact;
  switch (part) {
    case Part::checkBox:
      return runAfterEvent([this, id = copy.id] { toggleMember(viewModel_.selectedDevArtifactIDs, id); });
    case Part::ignore:
      return runAfterEvent([this, copy] { viewModel_.ignorePath(copy.url, V::rowLabel(copy)); });
    case Part::reveal:
      return runAfterEvent([this, url = copy.url] { viewModel_.revealInFinder(url); });
    // The request is built here, when the handler is made, so it names the artefact that was
    // clicked even if the rows have changed by the time it runs.
    case Part::trash:
      return runAfterEvent([this, request = V::rowTrashRequest(copy)] {
        viewModel_.requestTrash(request.urls, request.estimatedBytes, request.title);
      });
    // Already turned away above. The case is listed so that the switch names every Part and the
    // compiler can point out a new one.
    case Part::none:
      break;
  }
  return false;
}

// ---- Panel ----

VadUdaraView::VadUdaraView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("developerSweepPanel"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = shellWidgets::column(this, 12);

  // ---- Header ----
  // The total and the commands stand beside the title where it is whole
  // beside them, else on a line of their own below it (a narrow window,
  // the longer Turkish title).
  auto* textsBody = new QWidget;
  auto* actionsBody = new QWidget;
  auto* header = shellWidgets::row(actionsBody, 16);
  auto* titleColumn = new QVBoxLayout(textsBody);
  titleColumn->setContentsMargins(0, 0, 0, 0);
  titleColumn->setSpacing(4);
  QWidget* headerBody = textsBody;
  auto* title = new shellWidgets::ElidedLabel(Qt::ElideRight, headerBody);
  title->setFont(S::font(15, QFont::DemiBold));
  shellWidgets::setTextColor(*title, S::token(Tokens::textPrimary));
  title_ = title;
  titleColumn->addWidget(title_);
  auto* switches = new QWidget(headerBody);
  auto* switchRow = new vorn::VornFlowLayout(10, 4, switches);
  switchRow->setContentsMargins(0, 0, 0, 0);
  // The order is shared with switches_ and with the label and value arrays in readViewModel; all
  // of them are matched by index alone.
  Published<bool>* fields[] = {&viewModel_.includeXcodeDerivedData, &viewModel_.includeXcodeDeepCaches,
                               &viewModel_.includePackageManagerCaches, &viewModel_.includeHomebrewCache};
  for (size_t index = 0; index < switches_.size(); ++index) {
    auto* box = new QCheckBox(headerBody);
    box->setFont(S::font(S::caption));
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, S::token(Tokens::textSecondary));
    box->setPalette(palette);
    Published<bool>* field = fields[index];
    // toggled also fires when readViewModel sets the box from the field. The two are then equal
    // and nothing is written, which keeps a refresh from setting off another change.
    connect(box, &QCheckBox::toggled, this, [field](bool on) {
      if (field->get() != on) {
        field->set(on);
      }
    });
    switchRow->addWidget(box);
    switches_[index] = box;
  }
  // Xcode's DerivedData, device support, archives and simulators live in a
  // home of that system only: their switches could include nothing here and
  // are not shown. Nor is a switch named after Homebrew, a package manager
  // few homes here have: where it is used, its download cache
  // (~/.cache/Homebrew) is one more package manager's cache, taken in with
  // npm's, pnpm's and Cargo's by their switch.
  switches_[0]->setVisible(false);
  switches_[1]->setVisible(false);
  switches_[3]->setVisible(false);
  // A second handler on the same box, run after the one from the loop, so one tick writes both
  // fields. The hidden fourth box follows at the next readViewModel.
  connect(switches_[2], &QCheckBox::toggled, this, [this](bool on) {
    if (viewModel_.includeHomebrewCache.get() != on) {
      viewModel_.includeHomebrewCache.set(on);
    }
  });
  titleColumn->addWidget(switches);
  // From here on the widgets belong to the second body, the one StackingRow may place below the
  // title.
  headerBody = actionsBody;
  auto* reclaimBox = new shellWidgets::ShapeBackground(S::token(Tokens::surface2), Qt::transparent, 10, headerBody);
  auto* reclaimColumn = new QVBoxLayout(reclaimBox);
  reclaimColumn->setContentsMargins(12, 6, 12, 6);
  reclaimColumn->setSpacing(2);
  reclaimableCaption_ = fontLabel(S::font(S::caption2), S::token(Tokens::textSecondary), reclaimBox);
  reclaimable_ = fontLabel(S::mono(18, QFont::Bold), S::accent(), reclaimBox);
  reclaimColumn->addWidget(reclaimableCaption_, 0, Qt::AlignRight);
  reclaimColumn->addWidget(reclaimable_, 0, Qt::AlignRight);
  header->addWidget(reclaimBox);
  scan_ = new vorn::VornGlassButton("arrow.clockwise", QString(), headerBody);
  connect(scan_, &QAbstractButton::clicked, this, [this] { viewModel_.scanDevArtifacts(); });
  header->addWidget(scan_);
  trash_ = new vorn::VornPrimaryButton(QString(), headerBody);
  trash_->setSymbolName("trash.fill");
  connect(trash_, &QAbstractButton::clicked, this, [this] {
    const CleanWorkspaceViewModel& vm = viewModel_;
    // What the list shows of the selection: an artefact a filter hides stays.
    const V::TrashRequest request = V::selectionTrashRequest(vm.cachedFilteredDevArtifacts.get(),
                                                             vm.selectedDevArtifactIDs.get(),
                                                             vm.selectedDevReclaimableBytes(), vm.language.get());
    // The selection may hold only artefacts that are not shown; the request is then empty and no
    // trashing is asked for.
    if (!request.urls.empty()) {
      viewModel_.requestTrash(request.urls, request.estimatedBytes, request.title);
    }
  });
  header->addWidget(trash_);
  column->addWidget(new vorn::VornGlassCard(14, 14, new shellWidgets::StackingRow(textsBody, actionsBody, title_, 16)));

  // ---- Docker ----
  docker_ = new DockerDiskPanelView(viewModel_, this);
  column->addWidget(docker_);

  // ---- Filter bar ----
  auto* filterBar = new QHBoxLayout;
  filterBar->setSpacing(10);
  auto* ages = new QHBoxLayout;
  ages->setSpacing(4);
  for (size_t index = 0; index < ageButtons_.size(); ++index) {
    auto* button = new vorn::VornGlassButton(QString(), this);
    button->setLabelFont(S::font(S::caption, QFont::Medium));
    const int64_t days = V::ageOptions[index].days;
    // Only the filter is written. Which age button looks active is decided in readViewModel, so
    // the buttons cannot disagree with the filter.
    connect(button, &QAbstractButton::clicked, this, [this, days] { viewModel_.devMinAgeDays.set(days); });
    ages->addWidget(button);
    ageButtons_[index] = button;
  }
  filterBar->addLayout(ages);
  QWidget* divider = shellWidgets::divider(Qt::Vertical, S::token(Tokens::surface2), this);
  divider->setFixedHeight(18);
  filterBar->addWidget(divider);
  // The kind chips wrap onto a second line rather than run out of the window.
  auto* chipHolder = new QWidget;
  chipHolder->setAttribute(Qt::WA_TranslucentBackground);
  chipRow_ = new vorn::VornFlowLayout(6, 6, chipHolder);
  chipRow_->setContentsMargins(0, 0, 0, 0);
  filterBar->addWidget(chipHolder, 1);
  filterBar->addSpacing(8);
  selectVisible_ = new vorn::VornGlassButton(QString(), this);
  selectVisible_->setLabelFont(S::font(S::caption));
  connect(selectVisible_, &QAbstractButton::clicked, this, [this] {
    // The new selection is worked out from the visible artefacts and the present ticks, then
    // stored in one write.
    viewModel_.selectedDevArtifactIDs.set(
        V::toggledVisibleSelection(viewModel_.cachedFilteredDevArtifacts.get(), viewModel_.selectedDevArtifactIDs.get()));
  });
  filterBar->addWidget(selectVisible_);
  column->addLayout(filterBar);
  unreadable_ = new UnreadablePlacesNotice(this);
  column->addWidget(unreadable_);

  // ---- Results ----
  content_ = new QStackedWidget(this);
  list_ = new QListView;
  // The model belongs to the panel and the delegate to the list. The delegate keeps a reference to
  // the model, so the model has to be made first.
  model_ = new DevArtifactListModel(viewModel_, this);
  delegate_ = new DevArtifactDelegate(viewModel_, *model_, list_);
  list_->setModel(model_);
  delegate_->install(*list_);
  // Ticks are kept in selectedDevArtifactIDs; a selection of the view's own would be a second
  // state beside it.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Transparent without a style sheet: the viewport fills nothing, not even
  // when it is drawn on its own.
  list_->viewport()->setAutoFillBackground(false);
  list_->viewport()->setAttribute(Qt::WA_TranslucentBackground);
  content_->addWidget(list_);

  auto* emptyBody = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyBody);
  emptyColumn->setSpacing(14);
  emptyColumn->addStretch(1);
  auto* hammer = new QLabel(emptyBody);
  hammer->setPixmap(vorn::VornSymbolIcon::pixmap("hammer.fill", 40, S::accent(), devicePixelRatioF()));
  emptyColumn->addWidget(hammer, 0, Qt::AlignHCenter);
  emptyTitle_ = fontLabel(S::font(S::title3, QFont::DemiBold), S::token(Tokens::textPrimary), emptyBody);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyTitle_->setWordWrap(true);
  shellWidgets::addCentredLabel(*emptyColumn, emptyTitle_);
  emptyText_ = fontLabel(S::font(S::callout), S::token(Tokens::textSecondary), emptyBody);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  emptyText_->setMaximumWidth(500);
  shellWidgets::addCentredLabel(*emptyColumn, emptyText_);
  auto* emptyButtons = new QHBoxLayout;
  emptyButtons->setSpacing(10);
  resetFilters_ = new vorn::VornGlassButton(QString(), emptyBody);
  connect(resetFilters_, &QAbstractButton::clicked, this, [this] {
    // Both filters have to go: either one alone can still leave the list empty.
    viewModel_.devKindFilter.set(std::nullopt);
    viewModel_.devMinAgeDays.set(0);
  });
  scanDeveloper_ = new vorn::VornPrimaryButton(QString(), emptyBody);
  scanDeveloper_->setSymbolName("magnifyingglass");
  connect(scanDeveloper_, &QAbstractButton::clicked, this, [this] { viewModel_.scanDevArtifacts(); });
  emptyButtons->addStretch(1);
  emptyButtons->addWidget(resetFilters_);
  emptyButtons->addWidget(scanDeveloper_);
  emptyButtons->addStretch(1);
  emptyColumn->addLayout(emptyButtons);
  emptyColumn->addStretch(1);
  emptyCard_ = new vorn::VornGlassCard(36, 16, emptyBody);
  content_->addWidget(emptyCard_);
  column->addWidget(content_, 1);

  // Made last because readViewModel touches every widget above. The labels and buttons were
  // created without text, and runNow fills them before the constructor returns.
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

VadUdaraView::~VadUdaraView() = default;

// Brings the kind chips in line with the counts and the filter. Buttons are made anew only when
// the row of kinds differs; a count or language change just rewrites the labels, so a chip in use
// is not replaced under the pointer.
void VadUdaraView::rebuildChips() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const std::vector<V::KindChip> chips =
      V::kindChips(vm.devSweepOfAll().count, vm.cachedDevKindCounts.get(), vm.devKindFilter.get(), vm.language.get());
  std::vector<std::optional<DevArtifactKind>> kinds;
  for (const V::KindChip& chip : chips) {
    kinds.push_back(chip.kind);
  }
  if (kinds != chipKinds_) {
    for (vorn::VornGlassButton* chip : chips_) {
      // Deletion waits for the event loop, so a chip whose clicked signal is still being handled
      // is not destroyed in the middle of it.
      chip->deleteLater();
    }
    chips_.clear();
    for (const V::KindChip& chip : chips) {
      auto* button = chip.kind ? new vorn::VornGlassButton(std::string(symbolName(*chip.kind)), QString())
                               : new vorn::VornGlassButton(QString());
      button->setLabelFont(S::font(S::caption, QFont::Medium));
      const std::optional<DevArtifactKind> kind = chip.kind;
      // The kind is captured, but the filter is read at the click, since it may have changed many
      // times since the button was made. The chip without a kind clears the filter.
      connect(button, &QAbstractButton::clicked, this, [this, kind] {
        viewModel_.devKindFilter.set(kind ? V::tappedKind(viewModel_.devKindFilter.get(), *kind) : std::nullopt);
      });
      chipRow_->addWidget(button);
      chips_.push_back(button);
    }
    chipKinds_ = std::move(kinds);
  }
  // By now chips_ matches chips in length and order, either because it was just rebuilt or because
  // the kinds were equal. That is what allows one index for both.
  for (size_t index = 0; index < chips.size(); ++index) {
    S::setButtonText(chips_[index], chips[index].label);
    chips_[index]->setActive(chips[index].active);
  }
}

void VadUdaraView::refreshNow() { refresh_->runNow(); }

// The only way from the view model to the widgets. It can run at any time and as often as needed,
// as each value is set afresh from the present state.
void VadUdaraView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const auto text = [language](std::string_view en, std::string_view tr) {
    return shellWidgets::localized(en, tr, language);
  };
  // Comes first, so that the rows point into the present sections before the list is shown or
  // repainted.
  model_->refresh();

  // The constructor stored an ElidedLabel in title_, which is what makes the cast valid. The full
  // text is handed over so that the label can elide it again at another width.
  static_cast<shellWidgets::ElidedLabel*>(title_)->setFullText(
      text("VadUdara Cache Cleaner", "VadUdara Geliştirici Önbellek Temizleyici"));
  // The package caches' switch takes pip's and Cargo's in as much as npm's:
  // "npm / pnpm / Cargo" beside a box said neither what ticking it does nor
  // that pip's cache comes with it.
  const QString switchLabels[] = {QStringLiteral("DerivedData"), text("iOS / Archives / Sim", "iOS / Arşiv / Sim"),
                                  V::packageCachesSwitch(language), QStringLiteral("Homebrew")};
  const bool values[] = {vm.includeXcodeDerivedData.get(), vm.includeXcodeDeepCaches.get(),
                         vm.includePackageManagerCaches.get(), vm.includeHomebrewCache.get()};
  for (size_t index = 0; index < switches_.size(); ++index) {
    switches_[index]->setText(switchLabels[index]);
    switches_[index]->setAccessibleName(switchLabels[index]);
    switches_[index]->setToolTip(index == 2 ? V::packageCachesTip(language) : QString());
    // A change here fires toggled. The loop's handler then finds the field equal, but the package
    // caches' box also passes its new value on to includeHomebrewCache.
    if (switches_[index]->isChecked() != values[index]) {
      switches_[index]->setChecked(values[index]);
    }
  }
  reclaimableCaption_->setText(text("Reclaimable", "Kazanılabilir"));
  reclaimable_->setText(qs(vorn::VornByteFormatter::format(vm.cachedTotalDevReclaimableBytes.get(), vm.language.get())));
  S::setButtonText(scan_, text("Scan Caches", "Önbellekleri Tara"));
  scan_->setEnabled(!vm.isScanning.get());
  // Counts the selected artefacts that are shown, in keeping with the click handler, which also
  // works from the filtered list. A selection hidden by a filter therefore leaves the button
  // disabled.
  const bool hasSelection = vm.shownSelectedDevArtifactCount() > 0;
  S::setButtonText(trash_, V::trashButtonLabel(hasSelection, vm.selectedDevReclaimableBytes(), language));
  trash_->setEnabled(hasSelection && !vm.isTrashing.get());

  for (size_t index = 0; index < ageButtons_.size(); ++index) {
    S::setButtonText(ageButtons_[index], V::ageOptionLabel(V::ageOptions[index], language));
    ageButtons_[index]->setActive(vm.devMinAgeDays.get() == V::ageOptions[index].days);
  }
  rebuildChips();
  const std::vector<DevArtifactItem>& visible = vm.cachedFilteredDevArtifacts.get();
  selectVisible_->setVisible(!visible.empty());
  S::setButtonText(selectVisible_,
                   V::selectVisibleLabel(V::allVisibleSelected(visible, vm.selectedDevArtifactIDs.get()), language));

  unreadable_->setPlaces(vm.devArtifactUnreadablePlaces.get(), language);

  // One list of visible artefacts decides both this page and whether the select button shows, so
  // the button never stands over the empty card.
  content_->setCurrentWidget(visible.empty() ? emptyCard_ : list_);
  list_->setAccessibleName(text("Developer caches", "Geliştirici önbellekleri"));
  // Artefacts all ignored are none to offer: no filter hides them.
  const V::EmptyCard empty = V::emptyCard(vm.devSweepOfAll().count > 0, language);
  emptyTitle_->setText(empty.title);
  emptyText_->setText(empty.description);
  // The card offers one way out at a time: a scan, or clearing the filters when there are
  // artefacts that they hide.
  resetFilters_->setVisible(!empty.scans);
  scanDeveloper_->setVisible(empty.scans);
  S::setButtonText(scanDeveloper_, text("Scan Developer Caches", "Geliştirici Önbelleklerini Tara"));
  S::setButtonText(resetFilters_, text("Reset Filters", "Filtreleri Sıfırla"));
}

}  // namespace sorvik

#include "moc_VadUdaraView.cpp"
