/*
 * Shows groups of identical files as a list of cards, each with a header and one row per copy
 * holding a check box, a thumbnail, the name, the folder, the date and two buttons. The model
 * keeps its own copy of the groups listed, plus a footer row when there are more than the limit.
 * The delegate derives all geometry from one layout function, which painting, hit targets,
 * tooltips and heights share, so they cannot drift apart. Clicks act on the view model after the
 * event; the view's refresh() then brings new results or a changed selection to the screen.
 */
#include "SorvikApp/Views/Duplicates/DuplicateGroupList.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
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
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTextLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sorvik {
namespace {

using shellWidgets::qs;

namespace S = PanelStyle;
namespace W = DuplicatesWorkspacePresenter;
using Tokens = vorn::VornGlassTokens;

// The footer's text is inset by 8 on each side when painted, which leaves 16 of this for its line.
constexpr double footerHeight = 32;

// Enough cards to fill a tall window, laid out in one turn; the rest follow
// in turns of as many.
constexpr int cardsLaidOutAtOnce = 12;

// A file's date as the interface writes dates: in its language.
QString dateText(const vorn::Date& date, vorn::VornLanguage language) {
  return qs(vorn::vornDateTimeText(date, language));
}

// "/a/b.jpg" gives "b.jpg"; a path without a slash is returned whole.
std::string fileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Below this a name is wrapped as if it had this room: a card squeezed
// narrower than its controls would otherwise stand one character a line.
constexpr double narrowestName = 60;

}  // namespace

// ---- Model ----

DuplicateGroupListModel::DuplicateGroupListModel(CleanWorkspaceViewModel& viewModel, ThumbnailRequests& thumbnails,
                                                 QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel), thumbnails_(thumbnails) {
  // The image passed along is ignored: painting reads it from the thumbnail cache, so the rows
  // that show the path just have to be painted again.
  connect(&thumbnails, &ThumbnailRequests::thumbnailLoaded, this,
          [this](const QString& path, const QImage&) { takeThumbnail(path); });
  refresh();
}

int DuplicateGroupListModel::rowCount(const QModelIndex& parent) const {
  // The footer is the row after the last listed group, which is why group() gives null for it.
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
      // Counts all groups of the view model, not just the ones listed here.
      return W::listFooter(viewModel_.duplicateGroups.get().size(), language).value_or(QString());
    }
    QString text = W::copiesLabel(shown->files.size(), language) + QStringLiteral(", ") + W::hashLine(shown->hash);
    // Told to assistive technology here because the painted card says it copy by copy. Empty files
    // are left out: they free nothing either, but not because of shared data.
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

// Null stands for the footer and for a row out of range, including the -1 of an invalid index;
// callers rely on that instead of checking the row. The pointer leads into listed_, so it must not
// be kept beyond a refresh(), which may refill it.
const DuplicateGroup* DuplicateGroupListModel::group(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= listed_.size()) {
    return nullptr;
  }
  return &listed_[static_cast<size_t>(row)];
}

// Takes over the view model's groups. A reset happens when the listed part or the need for a
// footer has changed; otherwise the rows stay and are merely reported, which repaints their check
// boxes and texts.
void DuplicateGroupListModel::refresh() {
  const std::vector<DuplicateGroup>& groups = viewModel_.duplicateGroups.get();
  const auto listed = static_cast<std::ptrdiff_t>(W::listedGroupCount(groups.size()));
  const bool footer = groups.size() > W::listedGroupLimit;
  // The form of std::equal with both ends given also sees a different length, such as a group
  // added or gone at the end.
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

// The inner loop ends at the first match, so a row comes up once, and the rows are in ascending
// order.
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

// Adds three targets for a copy, in the order check box, preview, reveal. Their ids are read back
// elsewhere as id / 3 for the copy and id % 3 for the part: id 7 is part 1 of copy 2, counted from
// 0. The footer has no targets.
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

QString DuplicateGroupCardDelegate::targetItemName(const QModelIndex& index, int id) const {
  // Each control names its copy: a card holds several of each kind.
  const DuplicateGroup* group = model_.group(index.row());
  const auto file = static_cast<size_t>(id / 3);
  // The test for a negative id is needed besides the range check: -1 / 3 is 0 in C++, so -1 would
  // otherwise name the first copy.
  if (group == nullptr || id < 0 || file >= group->files.size()) {
    return {};
  }
  return sorvik::displayText(fileName(group->files[file]));
}

QString DuplicateGroupCardDelegate::targetItemFolder(const QModelIndex& index, int id) const {
  // Copies of one name are told apart by their folders.
  const DuplicateGroup* group = model_.group(index.row());
  const auto file = static_cast<size_t>(id / 3);
  if (group == nullptr || id < 0 || file >= group->files.size()) {
    return {};
  }
  const std::string name = fileName(group->files[file]);
  // The folder is given when another copy in the group has the same name. Of /a/x.jpg, /b/x.jpg
  // and /c/y.jpg the first two get theirs, the third gets an empty string.
  for (size_t other = 0; other < group->files.size(); ++other) {
    if (other != file && fileName(group->files[other]) == name) {
      return sorvik::displayText(W::parentFolder(group->files[file]));
    }
  }
  return {};
}

QString DuplicateGroupCardDelegate::dynamicTip(const QModelIndex& index, int id) const {
  // The check box says which copy it selects: its whole path.
  const DuplicateGroup* group = model_.group(index.row());
  const auto file = static_cast<size_t>(id / 3);
  if (group == nullptr || id < 0 || file >= group->files.size() || static_cast<Part>(id % 3) != Part::checkBox) {
    return {};
  }
  return sorvik::displayText(group->files[file]);
}

// Rows are hit by their full rectangle, controls included; the header and the gaps between rows
// give no text.
QString DuplicateGroupCardDelegate::rowToolTipAt(const QRect& rowRect, const QModelIndex& index,
                                                 const QPointF& point) const {
  // Over a copy's row, its whole path: the row may show its folder cut.
  const DuplicateGroup* group = model_.group(index.row());
  if (group == nullptr) {
    return {};
  }
  const CardLayout layout = cardLayout(rowRect, *group);
  for (size_t file = 0; file < layout.files.size(); ++file) {
    if (layout.files[file].row.contains(point)) {
      return sorvik::displayText(group->files[file]);
    }
  }
  return {};
}

// The height when each name fits on one line. It adds up the same parts as cardLayout(), so the
// two heights agree as long as no name wraps; a change to the spacing there has to be made here
// too.
double DuplicateGroupCardDelegate::cardHeight(size_t files) {
  return inset + headerHeight + rowSpacing + 1 + static_cast<double>(files) * (rowSpacing + fileRowHeight) + inset +
         cardGap;
}

double DuplicateGroupCardDelegate::cardHeight(const DuplicateGroup& group, int width) const {
  // A rectangle of no height will do: cardLayout() places the rows from the top down and takes
  // only the width and the top edge from it.
  const CardLayout layout = cardLayout(QRect(0, 0, width, 0), group);
  const double bottom =
      layout.files.empty() ? layout.header.bottom() + rowSpacing + 1 : layout.files.back().row.bottom();
  return bottom + inset + cardGap;
}

QFont DuplicateGroupCardDelegate::nameFont() { return S::font(12.5, QFont::Medium); }

// Splits a name into the lines it is drawn on, without dropping characters. Measuring first spares
// the text layout for the common name that fits.
QStringList DuplicateGroupCardDelegate::wrappedName(const QString& name, double width) {
  const QFont font = nameFont();
  if (QFontMetricsF(font).horizontalAdvance(name) <= width) {
    return {name};
  }
  QTextLayout text(name, font);
  QTextOption option;
  // File names often have no spaces, so a break inside a word is allowed where no word boundary
  // fits.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text.setTextOption(option);
  QStringList lines;
  text.beginLayout();
  for (QTextLine line = text.createLine(); line.isValid(); line = text.createLine()) {
    // Setting the width is what breaks the line, so it has to come before the line's start and
    // length are read. The minimum of 1 keeps the width positive.
    line.setLineWidth(std::max(width, 1.0));
    lines.push_back(name.mid(line.textStart(), line.textLength()));
  }
  text.endLayout();
  return lines.isEmpty() ? QStringList{name} : lines;
}

QSize DuplicateGroupCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const DuplicateGroup* group = model_.group(index.row());
  // The cards are as wide as the list shows them: their names wrap to it.
  int width = view() != nullptr ? view()->viewport()->width() : 0;
  // Before the list has a width, the option's is used, and 600 if that is empty too.
  if (width <= 0) {
    width = option.rect.width() > 0 ? option.rect.width() : 600;
  }
  // Rounded up, so that a fractional height does not cut the card's lower edge.
  return {width, static_cast<int>(std::ceil(group == nullptr ? footerHeight : cardHeight(*group, width)))};
}

// Works out where everything on a card lies. The rows are stacked from the header down, each as
// high as its wrapped name needs, so a copy's position depends on the names of all copies above
// it.
DuplicateGroupCardDelegate::CardLayout DuplicateGroupCardDelegate::cardLayout(const QRect& rect,
                                                                              const DuplicateGroup& group) const {
  CardLayout layout;
  // The gap between cards is part of the row but not of the card, so it stays unpainted.
  layout.card = QRectF(rect).adjusted(0, 0, 0, -cardGap);
  const QRectF content = layout.card.adjusted(inset, inset, -inset, -inset);
  layout.header = QRectF(content.left(), content.top(), content.width(), headerHeight);
  // The extra 1 is the room of the divider that paintRow() draws between the header and the
  // copies.
  double top = layout.header.bottom() + rowSpacing + 1;
  const QFont dateFont = S::font(S::caption2);
  const vorn::VornLanguage language = viewModel_.language.get();
  const double contentRight = content.right();
  for (const std::string& file : group.files) {
    top += rowSpacing;
    FileRowLayout row;
    // Where the name may stand: between the thumbnail and the date (or the
    // buttons); it decides how many lines the name takes, and so the row's
    // height, on which the controls are centred.
    const double left = content.left() + 14 + 10 + thumbnailSide + 10;
    // Leaves 48 at the right for the two buttons of 14 with a gap of 10 before each. These sums
    // repeat the offsets used for the rectangles below, so both must change together.
    double right = contentRight - 14 - 10 - 14 - 10;
    double dateWidth = 0;
    const std::optional<Date> date = group.modificationDate(file);
    if (date) {
      dateWidth = QFontMetricsF(dateFont).horizontalAdvance(dateText(*date, language));
      // A date 100 wide moves the end of the name 110 to the left; a copy without a date gives
      // that room to its name.
      right -= dateWidth + 10;
    }
    const double nameWidth = std::max(0.0, right - left);
    // The name wraps at 60 at least, even if the rectangle it is drawn in turns out narrower.
    row.nameLines = wrappedName(sorvik::displayText(fileName(file)), std::max(nameWidth, narrowestName));
    const double nameHeight = nameLineHeight * static_cast<double>(row.nameLines.size());
    // fileRowHeight already holds one line of the name, so a name of three lines adds two line
    // heights.
    const double rowHeight = fileRowHeight + nameHeight - nameLineHeight;
    row.row = QRectF(content.left(), top, content.width(), rowHeight);
    const double centre = row.row.center().y();
    row.checkBox = QRectF(content.left(), centre - 7, 14, 14);
    row.thumbnail = QRectF(row.checkBox.right() + 10, centre - thumbnailSide / 2, thumbnailSide, thumbnailSide);
    row.reveal = QRectF(content.right() - 14, centre - 7, 14, 14);
    // Placed from the right edge inwards: reveal, preview, then the date, as their order on screen
    // is the reverse.
    row.quickLook = QRectF(row.reveal.left() - 10 - 14, centre - 7, 14, 14);
    if (date) {
      row.date = QRectF(row.quickLook.left() - 10 - dateWidth, row.row.top(), dateWidth, row.row.height());
    }
    // The folder follows the name's last line, so it moves down as the name wraps; just the
    // controls and the thumbnail stay centred on the row.
    row.name = QRectF(left, row.row.top() + 3, nameWidth, nameHeight);
    row.folder = QRectF(left, row.name.bottom() + 2, nameWidth, 14);
    layout.files.push_back(row);
    top += rowHeight;
  }
  return layout;
}

// Paints the footer's text or a whole card. The painter's state is saved first, so both ways out
// have to restore it.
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
  // The left half of the header is placed by measuring: the hash starts 8 after the end of the
  // copies' text, which begins 20 in, past the symbol.
  const double copiesWidth = QFontMetricsF(title).horizontalAdvance(copies);
  painter->drawText(QRectF(header.left() + 20, header.top(), copiesWidth + 1, header.height()), Qt::AlignVCenter, copies);
  const QFont hashFont = S::mono(S::caption);
  painter->setFont(hashFont);
  painter->setPen(S::token(Tokens::textMuted));
  painter->drawText(QRectF(header.left() + 28 + copiesWidth, header.top(), 200, header.height()), Qt::AlignVCenter,
                    W::hashLine(group->hash));
  const QFont saveFont = S::font(S::caption, QFont::DemiBold);
  const QString save = W::saving(group->reclaimableBytes(), language);
  // Adds 8 of padding on either side, so a text 60 wide gets a capsule of 76. Its radius of 9 is
  // half its height, which makes the ends round.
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
  // Set from the capsule leftwards, so its right end stays 8 from the capsule however wide the
  // saving is.
  painter->drawText(QRectF(capsule.left() - 8 - eachWidth, header.top(), eachWidth + 1, header.height()),
                    Qt::AlignVCenter, each);
  // Divider.
  painter->setPen(QPen(S::token(Tokens::borderSubtle), 1));
  // The middle of the 1 high strip cardLayout() leaves for the divider: a pen 1 wide fills it
  // exactly.
  const double dividerY = header.bottom() + rowSpacing + 0.5;
  painter->drawLine(QPointF(header.left(), dividerY), QPointF(header.right(), dividerY));

  // Read from the view model while painting, so a row shows a new selection as soon as it is
  // repainted.
  const std::set<std::string>& selected = viewModel_.selectedDuplicateURLs.get();
  const QFont namesFont = nameFont();
  const QFont folderFont = S::font(S::caption2);
  for (size_t file = 0; file < group->files.size(); ++file) {
    const std::string& path = group->files[file];
    const FileRowLayout& row = layout.files[file];
    const bool isSelected = selected.contains(path);
    // Moved in by half the pen's width, so that the outline stays inside the 14 by 14 box that
    // takes the click.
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
    // A null image leads to the symbol below; once the picture is loaded, takeThumbnail() has the
    // row painted again.
    const QImage thumbnail = looksLikePicture(qpath) ? thumbnails_.cached(qpath) : QImage();
    if (looksLikePicture(qpath)) {
      // Shown or not, the picture is asked for: a cached one is looked at
      // once a round, whether its file changed since.
      thumbnails_.request(qpath);
    }
    if (!thumbnail.isNull()) {
      // The clip to the rounded square ends with the matching restore; without it the names and
      // buttons painted next would be cut off.
      painter->save();
      QPainterPath clip;
      clip.addRoundedRect(row.thumbnail, 5, 5);
      painter->setClipPath(clip);
      // Scaled to cover the square, not to fit in it: in a square of 30 a 400 × 200 picture
      // becomes 60 × 30, and centring lets the clip cut 15 from either side.
      const QSizeF scaled = QSizeF(thumbnail.size()).scaled(row.thumbnail.size(), Qt::KeepAspectRatioByExpanding);
      painter->drawImage(QRectF(row.thumbnail.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                         thumbnail);
      painter->restore();
    } else {
      vorn::VornSymbolIcon::drawFallback(*painter, row.thumbnail.adjusted(7, 7, -7, -7),
                                         looksLikePicture(qpath) ? "photo" : "doc.fill", S::token(Tokens::textMuted));
    }
    painter->setFont(namesFont);
    painter->setPen(S::token(Tokens::textPrimary));
    // Draws the lines as cardLayout() broke them; wrapping again here could give a number of lines
    // the row has no room for.
    for (qsizetype line = 0; line < row.nameLines.size(); ++line) {
      painter->drawText(QRectF(row.name.left(), row.name.top() + nameLineHeight * static_cast<double>(line),
                               row.name.width(), nameLineHeight),
                        Qt::AlignVCenter | Qt::AlignLeft, row.nameLines[line]);
    }
    painter->setFont(folderFont);
    painter->setPen(S::token(Tokens::textMuted));
    // A copy that frees nothing says so after its folder.
    const int64_t freed = group->freedBytes(file);
    // An empty file frees 0 as well, so the size is checked to keep the note off it.
    const QString folderLine = freed == 0 && group->fileSize > 0
                                   ? sorvik::displayText(W::parentFolder(path)) + QStringLiteral(" · ") +
                                         W::freedText(freed, group->fileSize, language)
                                   : sorvik::displayText(W::parentFolder(path));
    // Shortened in the middle, so that both the start of the path and its end, with the note if
    // there is one, stay readable.
    ListRowPainting::paintTextLine(*painter, row.folder, Qt::AlignVCenter | Qt::AlignLeft,
                                   QFontMetricsF(folderFont).elidedText(folderLine, Qt::ElideMiddle, row.folder.width()));
    // The layout sets the date's rectangle under the same condition, so it is filled in whenever
    // this branch is taken.
    if (const std::optional<Date> date = group->modificationDate(path)) {
      painter->setPen(S::token(Tokens::textSecondary));
      painter->drawText(row.date, Qt::AlignVCenter | Qt::AlignRight, dateText(*date, language));
    }
    vorn::VornSymbolIcon::drawFallback(*painter, row.quickLook, "eye", S::token(Tokens::textSecondary));
    vorn::VornSymbolIcon::drawFallback(*painter, row.reveal, "magnifyingglass.circle", S::token(Tokens::textSecondary));
  }
  painter->restore();
}

// Does what a click at the point would do, and returns false where no control lies there or the
// control has nothing to act on.
bool DuplicateGroupCardDelegate::activate(const QRect& rect, int row, const QPointF& point) {
  const int id = targetAt(rect, model_.index(row), point);
  return id != noTarget && trigger(row, id);
}

// The first copy stands for the whole card; the footer has no path.
std::optional<std::string> DuplicateGroupCardDelegate::itemPath(const QModelIndex& index) const {
  const DuplicateGroup* group = model_.group(index.row());
  if (group == nullptr || group->files.empty()) {
    return std::nullopt;
  }
  return std::string(group->files[0]);
}

// The group's id rather than the row, as the row of a group can change when the results do.
std::optional<std::string> DuplicateGroupCardDelegate::itemKey(const QModelIndex& index) const {
  const DuplicateGroup* group = model_.group(index.row());
  return group != nullptr ? std::optional<std::string>(group->id()) : std::nullopt;
}

// The copy's path, so the three controls of one copy share a key, and the key stays with the copy
// if its place in the group changes.
std::optional<std::string> DuplicateGroupCardDelegate::targetItemKey(const QModelIndex& index, int id) const {
  const DuplicateGroup* group = model_.group(index.row());
  const auto file = static_cast<size_t>(id / 3);
  if (group == nullptr || id < 0 || file >= group->files.size()) {
    return std::nullopt;
  }
  return std::string(group->files[file]);
}

// The copy whose control has the focus, or the first copy of the current card if none has. Without
// a current card the row is -1, for which group() gives null and this gives nothing.
std::optional<std::string> DuplicateGroupCardDelegate::focusedItemPath() const {
  if (view() == nullptr) {
    return std::nullopt;
  }
  const DuplicateGroup* group = model_.group(view()->currentIndex().row());
  // noTarget is tested before the division, as it is no id that could be split into a copy and a
  // part.
  const size_t file = focusedTarget() == noTarget ? 0 : static_cast<size_t>(focusedTarget() / 3);
  if (group == nullptr || file >= group->files.size()) {
    return std::nullopt;
  }
  return std::string(group->files[file]);
}

// Starts the action of one control. It returns false for the footer or an id outside the group,
// and otherwise what runAfterEvent() returns.
bool DuplicateGroupCardDelegate::trigger(int row, int id) {
  const DuplicateGroup* group = model_.group(row);
  const size_t file = static_cast<size_t>(id / 3);
  if (group == nullptr || id < 0 || file >= group->files.size()) {
    return false;
  }
  // Copied and captured by value: the action runs after the event, and by then a refresh may have
  // replaced the group this was read from.
  const std::string path = group->files[file];
  switch (static_cast<Part>(id % 3)) {
    case Part::checkBox:
      return runAfterEvent([this, path] {
        viewModel_.selectedDuplicateURLs.mutate([&](std::set<std::string>& chosen) {
          // erase() returns how many it removed, so 0 means the path was not selected and it is
          // added. The choice is made when the action runs, against the selection of that moment.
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
  // Without requests handed in, the shared ones serve; the model and the delegate must get the
  // same object, since one hears of loaded pictures and the other asks for them and paints them.
  ThumbnailRequests& requests = thumbnails != nullptr ? *thumbnails : ThumbnailRequests::shared();
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  list_ = new DuplicateCardListView(this);
  model_ = new DuplicateGroupListModel(viewModel, requests, this);
  delegate_ = new DuplicateGroupCardDelegate(viewModel, *model_, requests, list_);
  list_->setModel(model_);
  delegate_->install(*list_);
  // Copies are chosen by their check boxes, whose state is in the view model, so the list keeps no
  // selection of its own.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  // Cards can be tall; scrolling by items would jump a whole card at a time.
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The cards are made as wide as the viewport, so there is nothing to scroll to sideways.
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A card's height is its names wrapped at the list's width: the cards are
  // laid out a few at a time, each batch in a turn of its own, so that the
  // first cards show at once and no turn measures them all.
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(cardsLaidOutAtOnce);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  list_->viewport()->setAutoFillBackground(false);
  list_->setAccessibleName(
      QString::fromStdString(vorn::vornText("Hash Groups", "Hash Grupları", viewModel.language.get())));
  column->addWidget(list_);
}

// To be called when the groups, the selection or the language have changed: the model's
// constructor connects to the thumbnails alone, not to the view model.
void DuplicateGroupListView::refresh() { model_->refresh(); }

void DuplicateCardListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // The view lays its rows out again only when its height changes; a card's
  // height follows the width its names wrap to.
  if (event->size().width() != event->oldSize().width()) {
    // Delayed, so that several resizes in one turn of the event loop lead to one layout, done
    // after they are over.
    scheduleDelayedItemsLayout();
  }
}

}  // namespace sorvik

#include "moc_DuplicateGroupList.cpp"
