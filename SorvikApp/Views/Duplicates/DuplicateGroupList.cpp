#include "SorvikApp/Views/Duplicates/DuplicateGroupList.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreePresenter.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspacePresenter.h"
#include "SorvikApp/Views/Duplicates/PhotoThumbnailView.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornDateText.h"
#include "VornKit/Localization/VornText.h"

#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace sorvik {
namespace {

using shellWidgets::qs;

namespace S = PanelStyle;
namespace W = DuplicatesWorkspacePresenter;
using Tokens = vorn::VornGlassTokens;

constexpr double footerHeight = 32;

// A file's date as the interface writes dates: in its language.
QString dateText(const vorn::Date& date, vorn::VornLanguage language) {
  return qs(vorn::vornDateTimeText(date, language));
}

std::string fileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- Model ----

DuplicateGroupListModel::DuplicateGroupListModel(CleanWorkspaceViewModel& viewModel, ThumbnailRequests& thumbnails,
                                                 QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel), thumbnails_(thumbnails) {
  connect(&thumbnails, &ThumbnailRequests::thumbnailLoaded, this,
          [this](const QString& path, const QImage&) { takeThumbnail(path); });
  refresh();
}

int DuplicateGroupListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : listedGroups() + (footer_ ? 1 : 0);
}

QVariant DuplicateGroupListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const DuplicateGroup* shown = group(index.row());
  const vorn::VornLanguage language = viewModel_.language.get();
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    if (shown == nullptr) {
      return W::listFooter(viewModel_.duplicateGroups.get().size(), language).value_or(QString());
    }
    QString text = W::copiesLabel(shown->files.size(), language) + QStringLiteral(", ") + W::hashLine(shown->hash);
    if (role == Qt::AccessibleTextRole && shown->freedBytesRange().first == 0 && shown->fileSize > 0) {
      text += QStringLiteral(", ") +
              qs(vorn::vornText("a copy of it frees nothing: its data stays with another name of the file or a copy "
                                "that shares its blocks",
                                "bir kopyası yer açmaz: verisi dosyanın başka bir adında ya da bloklarını paylaşan bir "
                                "kopyada kalır",
                                language));
    }
    return text;
  }
  return {};
}

const DuplicateGroup* DuplicateGroupListModel::group(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= listed_.size()) {
    return nullptr;
  }
  return &listed_[static_cast<size_t>(row)];
}

void DuplicateGroupListModel::refresh() {
  const std::vector<DuplicateGroup>& groups = viewModel_.duplicateGroups.get();
  const auto listed = static_cast<std::ptrdiff_t>(W::listedGroupCount(groups.size()));
  const bool footer = groups.size() > W::listedGroupLimit;
  if (!std::equal(groups.begin(), groups.begin() + listed, listed_.begin(), listed_.end()) || footer != footer_) {
    // New results: a photo shown before may have been rewritten since.
    thumbnails_.recheck();
    beginResetModel();
    listed_.assign(groups.begin(), groups.begin() + listed);
    footer_ = footer;
    endResetModel();
    return;
  }
  if (rowCount() > 0) {
    Q_EMIT dataChanged(index(0), index(rowCount() - 1));
  }
}

std::vector<int> DuplicateGroupListModel::rowsShowing(const std::string& path) const {
  std::vector<int> rows;
  for (int row = 0; row < listedGroups(); ++row) {
    const CompactPathList& files = group(row)->files;
    bool shows = false;
    for (size_t file = 0; file < files.size() && !shows; ++file) {
      shows = files.isPath(file, path);
    }
    if (shows) {
      rows.push_back(row);
    }
  }
  return rows;
}

void DuplicateGroupListModel::takeThumbnail(const QString& path) {
  for (const int row : rowsShowing(path.toStdString())) {
    Q_EMIT dataChanged(index(row), index(row));
  }
}

// ---- Delegate ----

DuplicateGroupCardDelegate::DuplicateGroupCardDelegate(CleanWorkspaceViewModel& viewModel,
                                                       DuplicateGroupListModel& model, ThumbnailRequests& thumbnails,
                                                       QObject* parent)
    : RowActionDelegate({checkBox(static_cast<int>(Part::checkBox)),
                         previewButton(static_cast<int>(Part::quickLook)).painted(),
                         revealButton(static_cast<int>(Part::reveal)).painted()},
                        parent),
      viewModel_(viewModel),
      model_(model),
      thumbnails_(thumbnails) {}

vorn::VornLanguage DuplicateGroupCardDelegate::language() const { return viewModel_.language.get(); }

std::vector<RowActionDelegate::Target> DuplicateGroupCardDelegate::targets(const QRect& rowRect,
                                                                         const QModelIndex& index) const {
  const DuplicateGroup* group = model_.group(index.row());
  if (group == nullptr) {
    return {};
  }
  const CardLayout layout = cardLayout(rowRect, *group);
  const std::set<std::string>& selected = viewModel_.selectedDuplicateURLs.get();
  std::vector<Target> found;
  for (size_t file = 0; file < layout.files.size(); ++file) {
    const FileRowLayout& row = layout.files[file];
    found.push_back({targetId(file, Part::checkBox), row.checkBox, 3, selected.contains(group->files[file])});
    found.push_back({targetId(file, Part::quickLook), row.quickLook, 0});
    found.push_back({targetId(file, Part::reveal), row.reveal, 0});
  }
  return found;
}

QString DuplicateGroupCardDelegate::dynamicName(const QModelIndex& index, int id) const {
  // Each control names its file: a card holds several of each kind.
  const DuplicateGroup* group = model_.group(index.row());
  const size_t file = static_cast<size_t>(id / 3);
  if (group == nullptr || file >= group->files.size()) {
    return {};
  }
  const DuplicateTreePresenter::Texts texts = DuplicateTreePresenter::texts(viewModel_.language.get());
  const QString name = sorvik::displayText(fileName(group->files[file]));
  switch (static_cast<Part>(id % 3)) {
    case Part::checkBox:
      return texts.selectFile + QStringLiteral(": ") + name;
    case Part::quickLook:
      return texts.quickLook + QStringLiteral(": ") + name;
    case Part::reveal:
      return texts.reveal + QStringLiteral(": ") + name;
  }
  return {};
}

double DuplicateGroupCardDelegate::cardHeight(size_t files) {
  return inset + headerHeight + rowSpacing + 1 + static_cast<double>(files) * (rowSpacing + fileRowHeight) + inset +
         cardGap;
}

QSize DuplicateGroupCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const DuplicateGroup* group = model_.group(index.row());
  const int width = option.rect.width() > 0 ? option.rect.width() : 600;
  return {width, static_cast<int>(group == nullptr ? footerHeight : cardHeight(group->files.size()))};
}

DuplicateGroupCardDelegate::CardLayout DuplicateGroupCardDelegate::cardLayout(const QRect& rect,
                                                                              const DuplicateGroup& group) const {
  CardLayout layout;
  layout.card = QRectF(rect).adjusted(0, 0, 0, -cardGap);
  const QRectF content = layout.card.adjusted(inset, inset, -inset, -inset);
  layout.header = QRectF(content.left(), content.top(), content.width(), headerHeight);
  double top = layout.header.bottom() + rowSpacing + 1;
  const QFont dateFont = S::font(S::caption2);
  const vorn::VornLanguage language = viewModel_.language.get();
  for (const std::string& file : group.files) {
    top += rowSpacing;
    FileRowLayout row;
    row.row = QRectF(content.left(), top, content.width(), fileRowHeight);
    const double centre = row.row.center().y();
    row.checkBox = QRectF(content.left(), centre - 7, 14, 14);
    row.thumbnail = QRectF(row.checkBox.right() + 10, centre - thumbnailSide / 2, thumbnailSide, thumbnailSide);
    row.reveal = QRectF(content.right() - 14, centre - 7, 14, 14);
    row.quickLook = QRectF(row.reveal.left() - 10 - 14, centre - 7, 14, 14);
    double right = row.quickLook.left() - 10;
    if (const std::optional<Date> date = group.modificationDate(file)) {
      const double width = QFontMetricsF(dateFont).horizontalAdvance(dateText(*date, language));
      row.date = QRectF(right - width, row.row.top(), width, row.row.height());
      right = row.date.left() - 10;
    }
    const double left = row.thumbnail.right() + 10;
    row.name = QRectF(left, row.row.top() + 3, std::max(0.0, right - left), 17);
    row.folder = QRectF(left, row.name.bottom() + 2, std::max(0.0, right - left), 14);
    layout.files.push_back(row);
    top += fileRowHeight;
  }
  return layout;
}

void DuplicateGroupCardDelegate::paintRow(QPainter& painterRef, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  QPainter* painter = &painterRef;
  const vorn::VornLanguage language = viewModel_.language.get();
  const DuplicateGroup* group = model_.group(index.row());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  if (group == nullptr) {
    painter->setFont(S::font(S::caption));
    painter->setPen(S::token(Tokens::textSecondary));
    painter->drawText(QRectF(option.rect).adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
    return;
  }
  const CardLayout layout = cardLayout(option.rect, *group);
  vorn::glassShape::fillAndStrokeInside(*painter, layout.card, 14, S::token(Tokens::surface1),
                                        S::token(Tokens::borderSubtle));
  // Header: copies, hash, size of one, saving.
  const QRectF header = layout.header;
  vorn::VornSymbolIcon::drawFallback(*painter, QRectF(header.left(), header.center().y() - 7, 14, 14),
                                     "checkmark.seal.fill", S::accent());
  const QFont title = S::font(13, QFont::DemiBold);
  const QString copies = W::copiesLabel(group->files.size(), language);
  painter->setFont(title);
  painter->setPen(S::accent());
  const double copiesWidth = QFontMetricsF(title).horizontalAdvance(copies);
  painter->drawText(QRectF(header.left() + 20, header.top(), copiesWidth + 1, header.height()), Qt::AlignVCenter, copies);
  const QFont hashFont = S::mono(S::caption);
  painter->setFont(hashFont);
  painter->setPen(S::token(Tokens::textMuted));
  painter->drawText(QRectF(header.left() + 28 + copiesWidth, header.top(), 200, header.height()), Qt::AlignVCenter,
                    W::hashLine(group->hash));
  const QFont saveFont = S::font(S::caption, QFont::DemiBold);
  const QString save = W::saving(group->reclaimableBytes(), language);
  const double saveWidth = QFontMetricsF(saveFont).horizontalAdvance(save) + 16;
  const QRectF capsule(header.right() - saveWidth, header.center().y() - 9, saveWidth, 18);
  painter->setPen(Qt::NoPen);
  painter->setBrush(S::token(Tokens::success, 0.14));
  painter->drawRoundedRect(capsule, 9, 9);
  painter->setFont(saveFont);
  painter->setPen(S::token(Tokens::success));
  painter->drawText(capsule, Qt::AlignCenter, save);
  const QFont eachFont = S::font(S::caption);
  const QString each = W::sizeEach(group->freedBytesRange(), language);
  const double eachWidth = QFontMetricsF(eachFont).horizontalAdvance(each);
  painter->setFont(eachFont);
  painter->setPen(S::token(Tokens::textSecondary));
  painter->drawText(QRectF(capsule.left() - 8 - eachWidth, header.top(), eachWidth + 1, header.height()),
                    Qt::AlignVCenter, each);
  // Divider.
  painter->setPen(QPen(S::token(Tokens::borderSubtle), 1));
  const double dividerY = header.bottom() + rowSpacing + 0.5;
  painter->drawLine(QPointF(header.left(), dividerY), QPointF(header.right(), dividerY));

  const std::set<std::string>& selected = viewModel_.selectedDuplicateURLs.get();
  const QFont nameFont = S::font(12.5, QFont::Medium);
  const QFont folderFont = S::font(S::caption2);
  for (size_t file = 0; file < group->files.size(); ++file) {
    const std::string& path = group->files[file];
    const FileRowLayout& row = layout.files[file];
    const bool isSelected = selected.contains(path);
    const QRectF box = row.checkBox.adjusted(0.5, 0.5, -0.5, -0.5);
    if (isSelected) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(S::accent());
      painter->drawRoundedRect(box, 3, 3);
      vorn::VornSymbolIcon::drawFallback(*painter, box, "checkmark", QColor(0, 0, 0, 220));
    } else {
      painter->setPen(QPen(S::token(Tokens::borderStrong), 1));
      painter->setBrush(S::token(Tokens::surface2));
      painter->drawRoundedRect(box, 3, 3);
    }
    // The thumbnail: a picture's own once decoded, else a symbol.
    const QString qpath = qs(path);
    painter->setPen(Qt::NoPen);
    painter->setBrush(S::token(Tokens::surface2));
    painter->drawRoundedRect(row.thumbnail, 5, 5);
    const QImage thumbnail = looksLikePicture(qpath) ? thumbnails_.cached(qpath) : QImage();
    if (looksLikePicture(qpath)) {
      // Shown or not, the picture is asked for: a cached one is looked at
      // once a round, whether its file changed since.
      thumbnails_.request(qpath);
    }
    if (!thumbnail.isNull()) {
      painter->save();
      QPainterPath clip;
      clip.addRoundedRect(row.thumbnail, 5, 5);
      painter->setClipPath(clip);
      const QSizeF scaled = QSizeF(thumbnail.size()).scaled(row.thumbnail.size(), Qt::KeepAspectRatioByExpanding);
      painter->drawImage(QRectF(row.thumbnail.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                         thumbnail);
      painter->restore();
    } else {
      vorn::VornSymbolIcon::drawFallback(*painter, row.thumbnail.adjusted(7, 7, -7, -7),
                                         looksLikePicture(qpath) ? "photo" : "doc.fill", S::token(Tokens::textMuted));
    }
    painter->setFont(nameFont);
    painter->setPen(S::token(Tokens::textPrimary));
    painter->drawText(row.name, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetricsF(nameFont).elidedText(sorvik::displayText(fileName(path)), Qt::ElideRight,
                                                         row.name.width()));
    painter->setFont(folderFont);
    painter->setPen(S::token(Tokens::textMuted));
    // A copy that frees nothing says so after its folder.
    const int64_t freed = group->freedBytes(file);
    const QString folderLine = freed == 0 && group->fileSize > 0
                                   ? sorvik::displayText(W::parentFolder(path)) + QStringLiteral(" · ") +
                                         W::freedText(freed, group->fileSize, language)
                                   : sorvik::displayText(W::parentFolder(path));
    ListRowPainting::paintTextLine(*painter, row.folder, Qt::AlignVCenter | Qt::AlignLeft,
                                   QFontMetricsF(folderFont).elidedText(folderLine, Qt::ElideMiddle, row.folder.width()));
    if (const std::optional<Date> date = group->modificationDate(path)) {
      painter->setPen(S::token(Tokens::textSecondary));
      painter->drawText(row.date, Qt::AlignVCenter | Qt::AlignRight, dateText(*date, language));
    }
    vorn::VornSymbolIcon::drawFallback(*painter, row.quickLook, "eye", S::token(Tokens::textSecondary));
    vorn::VornSymbolIcon::drawFallback(*painter, row.reveal, "magnifyingglass.circle", S::token(Tokens::textSecondary));
  }
  painter->restore();
}

bool DuplicateGroupCardDelegate::activate(const QRect& rect, int row, const QPointF& point) {
  const int id = targetAt(rect, model_.index(row), point);
  return id != noTarget && trigger(row, id);
}

std::optional<std::string> DuplicateGroupCardDelegate::itemPath(const QModelIndex& index) const {
  const DuplicateGroup* group = model_.group(index.row());
  if (group == nullptr || group->files.empty()) {
    return std::nullopt;
  }
  return std::string(group->files[0]);
}

std::optional<std::string> DuplicateGroupCardDelegate::itemKey(const QModelIndex& index) const {
  const DuplicateGroup* group = model_.group(index.row());
  return group != nullptr ? std::optional<std::string>(group->id()) : std::nullopt;
}

std::optional<std::string> DuplicateGroupCardDelegate::targetItemKey(const QModelIndex& index, int id) const {
  const DuplicateGroup* group = model_.group(index.row());
  const auto file = static_cast<size_t>(id / 3);
  if (group == nullptr || id < 0 || file >= group->files.size()) {
    return std::nullopt;
  }
  return std::string(group->files[file]);
}

std::optional<std::string> DuplicateGroupCardDelegate::focusedItemPath() const {
  if (view() == nullptr) {
    return std::nullopt;
  }
  const DuplicateGroup* group = model_.group(view()->currentIndex().row());
  const size_t file = focusedTarget() == noTarget ? 0 : static_cast<size_t>(focusedTarget() / 3);
  if (group == nullptr || file >= group->files.size()) {
    return std::nullopt;
  }
  return std::string(group->files[file]);
}

bool DuplicateGroupCardDelegate::trigger(int row, int id) {
  const DuplicateGroup* group = model_.group(row);
  const size_t file = static_cast<size_t>(id / 3);
  if (group == nullptr || id < 0 || file >= group->files.size()) {
    return false;
  }
  const std::string path = group->files[file];
  switch (static_cast<Part>(id % 3)) {
    case Part::checkBox:
      return runAfterEvent([this, path] {
        viewModel_.selectedDuplicateURLs.mutate([&](std::set<std::string>& chosen) {
          if (!chosen.erase(path)) {
            chosen.insert(path);
          }
        });
      });
    case Part::quickLook:
      return runAfterEvent([this, path] { viewModel_.previewWithQuickLook(path); });
    case Part::reveal:
      return runAfterEvent([this, path] { viewModel_.revealInFinder(path); });
  }
  return false;
}

// ---- View ----

DuplicateGroupListView::DuplicateGroupListView(CleanWorkspaceViewModel& viewModel, QWidget* parent,
                                               ThumbnailRequests* thumbnails)
    : QWidget(parent) {
  ThumbnailRequests& requests = thumbnails != nullptr ? *thumbnails : ThumbnailRequests::shared();
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  list_ = new QListView(this);
  model_ = new DuplicateGroupListModel(viewModel, requests, this);
  delegate_ = new DuplicateGroupCardDelegate(viewModel, *model_, requests, list_);
  list_->setModel(model_);
  delegate_->install(*list_);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  list_->viewport()->setAutoFillBackground(false);
  list_->setAccessibleName(
      QString::fromStdString(vorn::vornText("Hash Groups", "Hash Grupları", viewModel.language.get())));
  column->addWidget(list_);
}

void DuplicateGroupListView::refresh() { model_->refresh(); }

}  // namespace sorvik

#include "moc_DuplicateGroupList.cpp"
