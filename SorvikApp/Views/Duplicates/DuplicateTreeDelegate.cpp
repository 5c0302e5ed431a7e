/*
 * Lays out, paints and hit-tests the rows of a duplicates tree: folder rows, file rows and the
 * copy lines under a file. rowLayout works out the rectangles and fitted texts of one row, and
 * both paintRow and targets start from it, so a control is drawn and clicked in the same place. A
 * chosen control reaches trigger as a row and an id, which become an action on the tree model or
 * the view model, run after the event. Rows are read from the model at each call rather than kept
 * here, so the entry points check the row against rowCount before they ask for it. Fonts, their
 * metrics and the translated texts are kept between calls because every painted row needs them.
 */
#include "SorvikApp/Views/Duplicates/DuplicateTreeDelegate.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreePresenter.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspacePresenter.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QHash>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace sorvik {
namespace {

namespace S = PanelStyle;
namespace P = DuplicateTreePresenter;

// The side of the chevron, check box, preview and reveal squares. A file's own symbol (12) and a
// copy line's arrow (9) are smaller and are sized in rowLayout.
constexpr double symbolSide = 14;
constexpr double buttonHeight = 20;
// buttonWidth reserves this on both sides and drawRowButton starts its content after it, so the
// two stay in step only through this constant.
constexpr double buttonPadding = 8;

// The name as shown in `width`: whole when it fits (its width is known),
// else cut short at the end.
QString fittedName(const QFontMetricsF& metrics, const QString& name, double nameWidth, double fullWidth) {
  // rowLayout passes either the full width itself or the smaller room that is left, so comparing
  // the two doubles is exact. With 120 of 120 the name comes back untouched; with 80 of 120 it is
  // cut to fit 81.
  return nameWidth >= fullWidth ? name : metrics.elidedText(name, Qt::ElideRight, nameWidth + 1);
}

QString bytes(int64_t count, vorn::VornLanguage language) {
  return QString::fromStdString(vorn::VornByteFormatter::format(count, language));
}

// `x` is the left edge but `centreY` the middle: x 10, centre 50 and side 14 give a square from 43
// to 57 in height.
QRectF centredSquare(double x, double centreY, double side) { return {x, centreY - side / 2, side, side}; }

// Symbols are drawn from pixmaps made once per symbol, size, colour and
// pixel ratio: building a symbol's outline costs more than painting a row.
void drawSymbol(QPainter& painter, const QRectF& square, std::string_view symbol, const QColor& tint) {
  // One cache serves every caller for the life of the process, and nothing here removes entries,
  // so it grows with each new mix of symbol, size, colour and ratio. It has no lock: call this
  // from the GUI thread only, as QPixmap needs anyway.
  static QHash<QString, QPixmap> cache;
  // Whole pixels keep the number of cached sizes small; a square under half a pixel would round to
  // 0, so 1 is the least.
  const int side = std::max(1, qRound(square.width()));
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // The view carries its own length and need not end in a null, hence the explicit size. The
  // colour includes its alpha, so one tint at two opacities makes two entries, and the ratio gives
  // a screen of another pixel density its own pixmap instead of a scaled one.
  const QString key = QString::fromLatin1(symbol.data(), static_cast<qsizetype>(symbol.size())) + QLatin1Char('|') +
                      QString::number(side) + QLatin1Char('|') + QString::number(tint.rgba(), 16) + QLatin1Char('|') +
                      QString::number(ratio);
  auto found = cache.constFind(key);
  if (found == cache.constEnd()) {
    found = cache.insert(key, vorn::VornSymbolIcon::pixmap(symbol, side, tint, ratio));
  }
  // The rounded side is centred on the square again, so rounding does not push the symbol to one
  // side. The source rectangle is in the pixmap's own pixels, not logical ones, so the whole
  // picture is drawn at any pixel ratio.
  painter.drawPixmap(QRectF(square.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side)), *found,
                     QRectF(QPointF(0, 0), QSizeF(found->size())));
}

void drawCapsule(QPainter& painter, const QRectF& rect, const QColor& fill) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  // Half the height as the radius turns both ends into half circles: 8 for the 16 pixel badges of
  // the rows.
  painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

// The glass button of a row, as VornGlassButton draws it, at the row's size.
void drawRowButton(QPainter& painter, const QRectF& rect, const QString& label, const QFont& font, bool active,
                   std::string_view symbol = {}) {
  painter.setPen(QPen(S::token(active ? vorn::VornGlassTokens::borderStrong : vorn::VornGlassTokens::borderSubtle), 1));
  painter.setBrush(S::token(active ? vorn::VornGlassTokens::surface3 : vorn::VornGlassTokens::surface2));
  // Half a pixel inward on each side puts the 1 pixel border wholly inside `rect` and on the pixel
  // grid, so it stays sharp.
  painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  double x = rect.left() + buttonPadding;
  if (!symbol.empty()) {
    drawSymbol(painter, centredSquare(x, rect.center().y(), 11), symbol, S::token(vorn::VornGlassTokens::textPrimary));
    // The symbol's 11 pixels and a gap of 4 are the 15 that buttonWidth adds; change them
    // together.
    x += 11 + 4;
  }
  painter.setFont(font);
  painter.setPen(S::token(vorn::VornGlassTokens::textSecondary));
  // The text box runs to the button's right edge, through the right padding, so a label that draws
  // slightly wider than it measured is not clipped.
  painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

double buttonWidth(const QFontMetricsF& metrics, const QString& label, bool withSymbol) {
  // A label of 60 with a symbol gives 60 + 16 + 15 = 91. The font behind `metrics` must be the one
  // drawRowButton is given, or the label will not fit its button.
  return metrics.horizontalAdvance(label) + 2 * buttonPadding + (withSymbol ? 15 : 0);
}

}  // namespace

// The controls are declared to the base class under the numeric values of Part, the same ids that
// targets hands out and that dynamicName and trigger cast back. The metrics are built from the
// font members, and members are initialised in the order of their declaration, so the fonts must
// stay declared before the metrics.
DuplicateTreeDelegate::DuplicateTreeDelegate(CleanWorkspaceViewModel& viewModel, DuplicateTreeModel& model,
                                             QObject* parent)
    : RowActionDelegate({{.id = static_cast<int>(Part::toggle), .look = Look::painted},
                         checkBox(static_cast<int>(Part::checkBox)),
                         {.id = static_cast<int>(Part::copies), .look = Look::painted},
                         {.id = static_cast<int>(Part::selectCopies), .look = Look::painted},
                         {.id = static_cast<int>(Part::keepMaster), .look = Look::painted},
                         previewButton(static_cast<int>(Part::quickLook)).painted(),
                         revealButton(static_cast<int>(Part::reveal)).painted()},
                        parent),
      viewModel_(viewModel),
      model_(model),
      nameFolder_(S::font(12.5, QFont::DemiBold)),
      nameFile_(S::font(12, QFont::Medium)),
      caption_(S::font(S::caption)),
      captionSemibold_(S::font(S::caption, QFont::DemiBold)),
      caption2Medium_(S::font(S::caption2, QFont::Medium)),
      caption2Semibold_(S::font(S::caption2, QFont::DemiBold)),
      badge_(S::mono(10, QFont::DemiBold)),
      copyPath_(S::mono(S::caption2)),
      nameFolderMetrics_(nameFolder_),
      nameFileMetrics_(nameFile_),
      captionSemiboldMetrics_(captionSemibold_),
      caption2MediumMetrics_(caption2Medium_),
      caption2SemiboldMetrics_(caption2Semibold_),
      badgeMetrics_(badge_),
      copyPathMetrics_(copyPath_) {}

QString DuplicateTreeDelegate::text(std::string_view en, std::string_view tr) const {
  return QString::fromStdString(vorn::vornText(en, tr, viewModel_.language.get()));
}

// Rebuilds the texts only when the language differs from the one they were made for, or on the
// first call. The reference points at the member, so a later call after a language change replaces
// the strings behind it: use it at once and do not store it.
const DuplicateTreePresenter::Texts& DuplicateTreeDelegate::texts() const {
  const vorn::VornLanguage language = viewModel_.language.get();
  if (!textsLanguage_ || *textsLanguage_ != language) {
    texts_ = P::texts(language);
    textsLanguage_ = language;
  }
  return texts_;
}

// The height is the same for all kinds of row, so no row has to be laid out to be measured. The
// width of 600 stands in until the view passes a real one.
QSize DuplicateTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width() > 0 ? option.rect.width() : 600, rowPitch};
}

// Works inward from both ends: `x` moves right past the chevron and symbols, `right` moves left
// past each control, and the name gets what remains between them. The row must exist, since
// nothing is checked here. Rectangles that a kind of row does not use stay null.
DuplicateTreeDelegate::Layout DuplicateTreeDelegate::rowLayout(const QRect& rect, int row) const {
  Layout layout;
  // The list's stack has 4 pixels around it and between its rows.
  layout.row = QRectF(rect).adjusted(4, 2, -4, -2);
  const double centre = layout.row.center().y();
  const FlattenedDuplicateRow& treeRow = model_.treeRow(row);
  const DuplicateTreeNode& node = *treeRow.node;
  const vorn::VornLanguage language = viewModel_.language.get();
  double right = layout.row.right() - 8;
  switch (model_.kind(row)) {
    case DuplicateTreeModel::Kind::folder: {
      double x = layout.row.left() + P::leadingInset(treeRow.depth, P::RowPart::folderRow);
      const QRectF chevron = centredSquare(x, centre, symbolSide);
      x += symbolSide + 6;
      layout.symbol = centredSquare(x, centre, symbolSide);
      x += symbolSide + 6;
      // Controls are placed from the right edge inward, each 8 pixels from the last, so the order
      // of these blocks is their order on screen. With `right` at 792 the reveal square spans 778
      // to 792 and the next control ends at 770.
      layout.reveal = centredSquare(right - symbolSide, centre, symbolSide);
      right = layout.reveal.left() - 8;
      const P::Texts& texts = this->texts();
      const double masterWidth = buttonWidth(caption2MediumMetrics_, texts.keepMaster, true);
      layout.keepMaster = QRectF(right - masterWidth, centre - buttonHeight / 2, masterWidth, buttonHeight);
      right = layout.keepMaster.left() - 8;
      const double selectWidth = buttonWidth(caption2MediumMetrics_, texts.selectCopies, false);
      layout.selectCopies = QRectF(right - selectWidth, centre - buttonHeight / 2, selectWidth, buttonHeight);
      right = layout.selectCopies.left() - 8;
      layout.sizeText = bytes(node.totalBytes(), language);
      const double sizeWidth = captionSemiboldMetrics_.horizontalAdvance(layout.sizeText);
      layout.size = QRectF(right - sizeWidth, layout.row.top(), sizeWidth, layout.row.height());
      right = layout.size.left() - 8;
      layout.capsuleText = P::duplicateCountText(node.duplicateFileCount(), language);
      const double capsuleWidth = caption2SemiboldMetrics_.horizontalAdvance(layout.capsuleText) + 12;
      const QString name = sorvik::displayText(node.name());
      const double fullWidth = nameFolderMetrics_.horizontalAdvance(name);
      // Room is kept for the capsule and its gap before the name is sized. With x 60, right 300
      // and a capsule of 40, 192 is left: a name of 150 stays whole, one of 250 is cut to 192. In
      // a very narrow row the room turns negative, and the 0 prevents a rectangle of negative
      // width.
      const double nameWidth = std::max(0.0, std::min(fullWidth, right - capsuleWidth - 8 - x));
      layout.nameText = fittedName(nameFolderMetrics_, name, nameWidth, fullWidth);
      layout.name = QRectF(x, layout.row.top(), nameWidth, layout.row.height());
      layout.countCapsule = QRectF(layout.name.right() + 8, centre - 8, capsuleWidth, 16);
      // Chevron, symbol and name form one target, gaps included, so a click on the folder's name
      // opens it too.
      layout.toggle = chevron.united(layout.symbol).united(layout.name);
      // A folder row has no check box; the field carries the chevron's square to paintFolder, and
      // targets offers no check box for folders.
      layout.checkBox = chevron;
      break;
    }
    case DuplicateTreeModel::Kind::file: {
      double x = layout.row.left() + P::leadingInset(treeRow.depth, P::RowPart::fileRow);
      layout.checkBox = centredSquare(x, centre, symbolSide);
      layout.toggle = layout.checkBox;
      x += symbolSide + 8;
      layout.symbol = centredSquare(x, centre, 12);
      x += 12 + 8;
      layout.reveal = centredSquare(right - symbolSide, centre, symbolSide);
      layout.quickLook = centredSquare(layout.reveal.left() - 8 - symbolSide, centre, symbolSide);
      right = layout.quickLook.left() - 8;
      layout.sizeText = DuplicatesWorkspacePresenter::freedText(node.totalBytes(), node.contentLength(), language);
      const double sizeWidth = badgeMetrics_.horizontalAdvance(layout.sizeText);
      layout.size = QRectF(right - sizeWidth, layout.row.top(), sizeWidth, layout.row.height());
      right = layout.size.left() - 8;
      const size_t siblings = node.siblingURLs().size();
      // Without other copies the button keeps its null rectangle, which paintFile reads as no
      // button, and the name gets the room.
      if (siblings > 0) {
        layout.copiesText = P::otherCopiesText(static_cast<int64_t>(siblings), language);
        const double copiesWidth = buttonWidth(caption2MediumMetrics_, layout.copiesText, false);
        layout.copiesButton = QRectF(right - copiesWidth, centre - buttonHeight / 2, copiesWidth, buttonHeight);
        right = layout.copiesButton.left() - 8;
      }
      layout.capsuleText = P::hashBadge(node.hash().value_or(""), node.groupCopyCount());
      const double badgeWidth = badgeMetrics_.horizontalAdvance(layout.capsuleText) + 12;
      // The warning stands after the badge but is paid for by the name: 12 for the symbol and 8
      // for its gap make a warned file's name up to 20 pixels shorter.
      const double warningWidth = model_.isWarned(node) ? 12 + 8 : 0;
      const QString name = sorvik::displayText(node.name());
      const double fullWidth = nameFileMetrics_.horizontalAdvance(name);
      const double nameWidth = std::max(0.0, std::min(fullWidth, right - badgeWidth - warningWidth - 8 - x));
      // A struck-out name measures as the plain one.
      layout.nameText = fittedName(nameFileMetrics_, name, nameWidth, fullWidth);
      layout.name = QRectF(x, layout.row.top(), nameWidth, layout.row.height());
      layout.countCapsule = QRectF(layout.name.right() + 8, centre - 8, badgeWidth, 16);
      if (warningWidth > 0) {
        layout.warning = centredSquare(layout.countCapsule.right() + 8, centre, 12);
      }
      break;
    }
    case DuplicateTreeModel::Kind::copy: {
      const double left = layout.row.left() + P::leadingInset(treeRow.depth, P::RowPart::copyList);
      right = layout.row.right() - 12;
      layout.symbol = centredSquare(left, centre, 9);
      const P::Texts& texts = this->texts();
      const double revealWidth = caption2MediumMetrics_.horizontalAdvance(texts.revealCopy) + 8;
      layout.reveal = QRectF(right - revealWidth, centre - buttonHeight / 2, revealWidth, buttonHeight);
      // The 15 is the arrow (9) and its gap (6). With left 80 and the reveal button at 500, the
      // path gets 500 - 8 - 80 - 15 = 397. The path itself is shortened in paintCopy.
      layout.name = QRectF(left + 9 + 6, layout.row.top(), std::max(0.0, layout.reveal.left() - 8 - left - 15),
                           layout.row.height());
      break;
    }
  }
  return layout;
}

void DuplicateTreeDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  // Must come before rowLayout, which reads the row without a check.
  if (!index.isValid() || index.row() >= model_.rowCount()) {
    return;
  }
  ++paintedRows_;
  const Layout layout = rowLayout(option.rect, index.row());
  painter.setRenderHint(QPainter::TextAntialiasing);
  switch (model_.kind(index.row())) {
    case DuplicateTreeModel::Kind::folder:
      paintFolder(painter, layout, index.row());
      break;
    case DuplicateTreeModel::Kind::file:
      paintFile(painter, layout, index.row());
      break;
    case DuplicateTreeModel::Kind::copy:
      paintCopy(painter, layout, index.row());
      break;
  }
}

vorn::VornLanguage DuplicateTreeDelegate::language() const { return viewModel_.language.get(); }

// Gives each kind of row its own set of controls, with rectangles fresh from rowLayout for the
// given `rowRect`. The check box also carries whether the file is selected now.
std::vector<RowActionDelegate::Target> DuplicateTreeDelegate::targets(const QRect& rowRect,
                                                                    const QModelIndex& index) const {
  const int row = index.row();
  if (!index.isValid() || row >= model_.rowCount()) {
    return {};
  }
  const Layout layout = rowLayout(rowRect, row);
  const auto id = [](Part part) { return static_cast<int>(part); };
  switch (model_.kind(row)) {
    case DuplicateTreeModel::Kind::folder:
      return {{id(Part::toggle), layout.toggle, 0},
              {id(Part::selectCopies), layout.selectCopies, 0},
              {id(Part::keepMaster), layout.keepMaster, 0},
              {id(Part::reveal), layout.reveal, 0}};
    case DuplicateTreeModel::Kind::file:
      return {{id(Part::checkBox), layout.checkBox, 3, model_.isSelected(*model_.treeRow(row).node)},
              {id(Part::copies), layout.copiesButton, 0},
              {id(Part::quickLook), layout.quickLook, 0},
              {id(Part::reveal), layout.reveal, 0}};
    case DuplicateTreeModel::Kind::copy:
      return {{id(Part::reveal), layout.reveal, 0}};
  }
  // The cases above all return; this covers a kind outside them.
  return {};
}

QString DuplicateTreeDelegate::dynamicName(const QModelIndex& index, int id) const {
  const int row = index.row();
  if (!index.isValid() || row >= model_.rowCount()) {
    return {};
  }
  const P::Texts& shown = texts();
  switch (static_cast<Part>(id)) {
    case Part::toggle:
      // The name tells what a click will do, not the present state: an open folder reads "Close
      // Folder".
      return model_.treeRow(row).isExpanded ? text("Close Folder", "Klasörü Kapat") : text("Open Folder", "Klasörü Aç");
    case Part::checkBox:
      return shown.selectFile;
    case Part::copies:
      // The count text comes from the layout, so it matches the painted button. It depends on the
      // node and the language, not on the width, so any rectangle serves when there is no view.
      return rowLayout(view() != nullptr ? view()->visualRect(index) : QRect(0, 0, 600, rowPitch), row).copiesText;
    case Part::selectCopies:
      return shown.selectCopies;
    case Part::keepMaster:
      return shown.keepMaster;
    case Part::quickLook:
      return shown.quickLook;
    case Part::reveal:
      // Copy lines show a labelled button while folder and file rows show a bare symbol, so the
      // two have separate texts.
      return model_.kind(row) == DuplicateTreeModel::Kind::copy ? shown.revealCopy : shown.reveal;
  }
  return {};
}

void DuplicateTreeDelegate::paintFolder(QPainter& painter, const Layout& layout, int row) const {
  const FlattenedDuplicateRow& treeRow = model_.treeRow(row);
  painter.setPen(Qt::NoPen);
  painter.setBrush(S::token(vorn::VornGlassTokens::surface1));
  painter.drawRoundedRect(layout.row, 8, 8);
  // `checkBox` holds the chevron here; 2 pixels off each side draw it at 10 inside its 14 pixel
  // square, while the click area keeps its full size.
  drawSymbol(painter, layout.checkBox.adjusted(2, 2, -2, -2), treeRow.isExpanded ? "chevron.down" : "chevron.right",
             S::token(vorn::VornGlassTokens::textSecondary));
  drawSymbol(painter, layout.symbol, treeRow.isExpanded ? "folder.fill" : "folder", S::accent());
  painter.setFont(nameFolder_);
  painter.setPen(Qt::white);
  painter.drawText(layout.name, Qt::AlignVCenter | Qt::AlignLeft, layout.nameText);
  drawCapsule(painter, layout.countCapsule, S::token(vorn::VornGlassTokens::surface2));
  painter.setFont(caption2Semibold_);
  // Text is drawn with the pen, and drawCapsule has just switched the pen off, so the colour must
  // be set again after it. The drawing helpers do not restore the painter's state.
  painter.setPen(S::token(vorn::VornGlassTokens::textSecondary));
  painter.drawText(layout.countCapsule, Qt::AlignCenter, layout.capsuleText);
  painter.setFont(captionSemibold_);
  painter.setPen(S::accent());
  painter.drawText(layout.size, Qt::AlignVCenter | Qt::AlignRight, layout.sizeText);
  const P::Texts& texts = this->texts();
  drawRowButton(painter, layout.selectCopies, texts.selectCopies, caption2Medium_, false);
  drawRowButton(painter, layout.keepMaster, texts.keepMaster, caption2Medium_, false, "checkmark.shield");
  drawSymbol(painter, layout.reveal.adjusted(1, 1, -1, -1), "folder.badge.questionmark",
             S::token(vorn::VornGlassTokens::textSecondary));
}

void DuplicateTreeDelegate::paintFile(QPainter& painter, const Layout& layout, int row) const {
  const DuplicateTreeNode& node = *model_.treeRow(row).node;
  const DuplicateTreeModel::Marks marks = model_.marksToPaint(row);
  const bool selected = marks.selected;
  const bool warned = marks.warned;
  const std::string hash = node.hash().value_or(std::string());
  // The colour comes from the hash alone, so files with the same hash share it on their symbol and
  // badge, wherever they stand in the tree.
  const QColor hashColor = S::token(P::colorForHash(hash));
  // The tint goes down first, because everything painted later has to lie on top of it.
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(S::token(vorn::VornGlassTokens::warning, 0.10));
    painter.drawRoundedRect(layout.row, 7, 7);
  }
  // The check box.
  const QRectF box = layout.checkBox.adjusted(0.5, 0.5, -0.5, -0.5);
  // Both states use the same 13 pixel box, so ticking does not move it. Half of the border's 1
  // pixel pen falls outside on each side, which fills the 14 pixels of the layout.
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(S::accent());
    painter.drawRoundedRect(box, 3, 3);
    drawSymbol(painter, box, "checkmark", QColor(0, 0, 0, 220));
  } else {
    painter.setPen(QPen(S::token(vorn::VornGlassTokens::borderStrong), 1));
    painter.setBrush(S::token(vorn::VornGlassTokens::surface2));
    painter.drawRoundedRect(box, 3, 3);
  }
  drawSymbol(painter, layout.symbol, "doc.fill", hashColor);
  QFont nameFont = nameFile_;
  // Set on a local copy, so the shared file font stays plain for the rows painted after this one.
  nameFont.setStrikeOut(selected);
  painter.setFont(nameFont);
  painter.setPen(selected ? S::token(vorn::VornGlassTokens::textSecondary) : QColor(Qt::white));
  painter.drawText(layout.name, Qt::AlignVCenter | Qt::AlignLeft, layout.nameText);
  if (selected) {
    // The strike-through line in the warning colour, over the text's own
    // (the name's box is never wider than the whole name).
    const double width = layout.name.width();
    painter.setPen(QPen(S::token(vorn::VornGlassTokens::warning), 1.2));
    painter.drawLine(QPointF(layout.name.left(), layout.name.center().y() + 0.5),
                     QPointF(layout.name.left() + width, layout.name.center().y() + 0.5));
  }
  drawCapsule(painter, layout.countCapsule, vorn::withAlpha(hashColor, 0.16));
  painter.setFont(badge_);
  painter.setPen(hashColor);
  painter.drawText(layout.countCapsule, Qt::AlignCenter, layout.capsuleText);
  if (warned) {
    drawSymbol(painter, layout.warning, "exclamationmark.triangle.fill", S::token(vorn::VornGlassTokens::warning));
  }
  // The button looks active while this file's copy lines are open.
  if (!layout.copiesButton.isEmpty()) {
    drawRowButton(painter, layout.copiesButton, layout.copiesText, caption2Medium_, model_.areCopiesOpen(node));
  }
  // drawRowButton may have left its own font and pen on the painter, so both are set again for the
  // size.
  painter.setFont(badge_);
  painter.setPen(S::token(vorn::VornGlassTokens::textSecondary));
  painter.drawText(layout.size, Qt::AlignVCenter | Qt::AlignRight, layout.sizeText);
  drawSymbol(painter, layout.quickLook, "eye", S::token(vorn::VornGlassTokens::textSecondary));
  drawSymbol(painter, layout.reveal, "magnifyingglass.circle", S::token(vorn::VornGlassTokens::textSecondary));
}

void DuplicateTreeDelegate::paintCopy(QPainter& painter, const Layout& layout, int row) const {
  drawSymbol(painter, layout.symbol, "arrow.turn.down.right", S::token(vorn::VornGlassTokens::textMuted));
  painter.setFont(copyPath_);
  painter.setPen(S::token(vorn::VornGlassTokens::textSecondary));
  // Cutting the path in the middle keeps both its start and the file name at its end readable.
  ListRowPainting::paintTextLine(painter, layout.name, Qt::AlignVCenter | Qt::AlignLeft,
                   copyPathMetrics_.elidedText(sorvik::displayText(model_.copyURL(row)), Qt::ElideMiddle,
                                               layout.name.width()));
  painter.setFont(caption2Medium_);
  painter.setPen(S::accent());
  painter.drawText(layout.reveal, Qt::AlignCenter, texts().revealCopy);
}

// Turns a point in the row into a control and runs it. False means that the row does not exist,
// that the point hit no control, or that the control has no action for this kind of row.
bool DuplicateTreeDelegate::activate(const QRect& rect, int row, const QPointF& point) {
  if (row < 0 || row >= model_.rowCount()) {
    return false;
  }
  const int id = targetAt(rect, model_.index(row, 0), point);
  return id != noTarget && trigger(row, id);
}

std::optional<std::string> DuplicateTreeDelegate::itemPath(const QModelIndex& index) const {
  const int row = index.row();
  // An invalid index has row -1, so the range check covers it as well.
  if (row < 0 || row >= model_.rowCount()) {
    return std::nullopt;
  }
  if (model_.kind(row) == DuplicateTreeModel::Kind::copy) {
    // A copy line stands for the copy it names, not for the file whose copies are listed.
    return model_.copyURL(row);
  }
  return model_.treeRow(row).node->path();
}

// No value means a row that cannot be opened at all, which differs from false, a closed folder.
std::optional<bool> DuplicateTreeDelegate::isRowOpen(const QModelIndex& index) const {
  const int row = index.row();
  if (!index.isValid() || row >= model_.rowCount() || model_.kind(row) != DuplicateTreeModel::Kind::folder) {
    return std::nullopt;
  }
  return model_.treeRow(row).isExpanded;
}

bool DuplicateTreeDelegate::openRow(const QModelIndex& index, bool open) {
  // The toggle only flips, so the present state has to be known first: opening an already open
  // folder through it would close it.
  const std::optional<bool> shown = isRowOpen(index);
  if (!shown) {
    return false;
  }
  // Already so (a filter shows every folder open): nothing to do, the key
  // is still the tree's.
  return *shown == open || activate(index, static_cast<int>(Part::toggle));
}

QModelIndex DuplicateTreeDelegate::parentRow(const QModelIndex& index) const {
  const int row = index.row();
  if (!index.isValid() || row >= model_.rowCount()) {
    return {};
  }
  if (model_.kind(row) == DuplicateTreeModel::Kind::copy) {
    // The file row whose copies it lists stands above its copy lines.
    for (int above = row - 1; above >= 0; --above) {
      // Several copy lines may stand in a row, so the search goes up past all of them to the first
      // row of another kind.
      if (model_.kind(above) != DuplicateTreeModel::Kind::copy) {
        return index.siblingAtRow(above);
      }
    }
    return {};
  }
  // The nearest folder above with a smaller depth is the parent, as a folder's contents follow it
  // in the list. From a file at depth 2, a folder at depth 2 is passed over and the next one at
  // depth 1 is returned. A row with no such folder above it gets an invalid index.
  const int64_t depth = model_.treeRow(row).depth;
  for (int above = row - 1; above >= 0; --above) {
    if (model_.kind(above) == DuplicateTreeModel::Kind::folder && model_.treeRow(above).depth < depth) {
      return index.siblingAtRow(above);
    }
  }
  return {};
}

// Names a row by what it shows instead of its number, which shifts as folders open and close. A
// copy line adds a newline and its own path, since the tree row's id alone would not tell one copy
// of a file from another.
std::optional<std::string> DuplicateTreeDelegate::itemKey(const QModelIndex& index) const {
  const int row = index.row();
  if (row < 0 || row >= model_.rowCount()) {
    return std::nullopt;
  }
  std::string key = model_.treeRow(row).id();
  if (model_.kind(row) == DuplicateTreeModel::Kind::copy) {
    key += '\n';
    key += model_.copyURL(row);
  }
  return key;
}

// Picks the action for this kind of row and control and hands it over to run later. The lambdas
// capture strings and numbers by value and never `node`, because the tree may have been rebuilt by
// the time they run.
bool DuplicateTreeDelegate::trigger(int row, int id) {
  if (row < 0 || row >= model_.rowCount()) {
    return false;
  }
  const DuplicateTreeModel::Kind kind = model_.kind(row);
  const DuplicateTreeNode& node = *model_.treeRow(row).node;
  // The action runs after the click is handled: most of them change the rows
  // the view is still working with. By then the rows may have changed (a
  // scan ended, a move to the Trash pruned the tree): a row action runs only
  // while its row still shows the same node.
  const std::string rowId = model_.treeRow(row).id();
  const auto sameRow = [this, row, rowId] {
    // The bounds test must come first, as the list may have shrunk. If row 5 was one folder at the
    // click and holds another afterwards, the ids differ and nothing is toggled.
    return row < model_.rowCount() && model_.kind(row) != DuplicateTreeModel::Kind::copy &&
           model_.treeRow(row).id() == rowId;
  };
  std::function<void()> action;
  const Part part = static_cast<Part>(id);
  if (kind == DuplicateTreeModel::Kind::folder) {
    const std::string path = node.path();
    if (part == Part::toggle) {
      action = [this, row, sameRow] {
        if (sameRow()) {
          model_.toggleDirectory(row);
        }
      };
    } else if (part == Part::selectCopies) {
      // This and the next two actions name the folder by its path, so they need no sameRow check:
      // a shift of the rows cannot turn them to another folder.
      action = [this, path] { viewModel_.selectSafeCopiesInFolder(path); };
    } else if (part == Part::keepMaster) {
      action = [this, path] { viewModel_.protectMasterFolderInDuplicateTree(path); };
    } else if (part == Part::reveal) {
      action = [this, path] { viewModel_.revealInFinder(path); };
    }
  } else if (kind == DuplicateTreeModel::Kind::file) {
    const std::string url = DuplicateTreeModel::fileURL(node);
    if (part == Part::checkBox) {
      // The state is read at the click, and the action then sets its opposite instead of flipping
      // whatever it finds. If the file has been selected by other means in between, the insert
      // changes nothing, where a flip would deselect it.
      const bool selected = model_.isSelected(node);
      action = [this, url, selected] {
        viewModel_.selectedDuplicateURLs.mutate([&](std::set<std::string>& chosen) {
          if (selected) {
            chosen.erase(url);
          } else {
            chosen.insert(url);
          }
        });
      };
    } else if (part == Part::copies) {
      // Works on a row number, so it needs the same check as the folder toggle.
      action = [this, row, sameRow] {
        if (sameRow()) {
          model_.toggleCopies(row);
        }
      };
    } else if (part == Part::quickLook) {
      action = [this, url] { viewModel_.previewWithQuickLook(url); };
    } else if (part == Part::reveal) {
      action = [this, url] { viewModel_.revealInFinder(url); };
    }
  } else if (part == Part::reveal) {
    const std::string url = model_.copyURL(row);
    action = [this, url] { viewModel_.revealInFinder(url); };
  }
  // Still empty when the control does not belong to this kind of row, such as the check box on a
  // folder: nothing is scheduled and the caller learns that nothing was done.
  if (!action) {
    return false;
  }
  return runAfterEvent(std::move(action));
}

}  // namespace sorvik

#include "moc_DuplicateTreeDelegate.cpp"
