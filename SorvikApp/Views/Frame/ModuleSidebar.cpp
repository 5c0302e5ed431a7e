/*
 * Builds the column of module rows, recent folders, volume card and footer, and keeps it in step
 * with the view model. A change there schedules a ViewRefresh, whose run of readViewModel() hands
 * titles, badges, selection and volume figures to the child widgets; rows and card skip the work
 * when nothing differs. Clicks go the other way: they act on the view model alone, and the display
 * follows at the next refresh. A refresh ends in fitWidthToTabs(), which also runs when the
 * sidebar is shown, reparented or its window resized, and picks the compact form or a width
 * measured from the rows.
 */
#include "SorvikApp/Views/Frame/ModuleSidebar.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/SidebarPresenter.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/Scanner/VolumeTelemetryService.h"
#include "VornKit/Design/VornFocusRing.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace {

namespace present = sidebarPresenter;
using shellWidgets::accent;
using shellWidgets::color;
using shellWidgets::qs;
using vorn::VornGlassTokens;

constexpr int tabSymbolSide = 14;
// Used both to build the card and in the sum of fitWidthToTabs(); the two must agree, or the rows
// get less room than was measured for them.
constexpr int cardPadding = 12;
constexpr double captionSize = 12;
constexpr double caption2Size = 11;

// For showing only: the click handlers of a folder row keep the path itself.
QString displayName(const std::string& path) {
  return qs(vorn::unicode::displayText(std::string(vorn::lastPathComponent(path))));
}

// A folder row's open button: the folder symbol and the folder's name, on
// the raised surface when it is the folder in use.
class FolderButton : public QAbstractButton {
 public:
  FolderButton(const QString& name, bool selected, bool compact) : selected_(selected), compact_(compact) {
    setText(name);
    setCursor(Qt::PointingHandCursor);
    setFont(vorn::VornFonts::system(captionSize));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return {compact_ ? 26 : 120, fontMetrics().height() + 8}; }
  bool isSelectedFolder() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(color(VornGlassTokens::surface2));
      painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
    const int side = 10;
    // Compact, the symbol alone: the name is read from the tooltip.
    if (compact_) {
      painter.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2),
                         vorn::VornSymbolIcon::pixmap("folder.fill", side, accent(), devicePixelRatioF()));
      return;
    }
    painter.drawPixmap(QPoint(8, (height() - side) / 2),
                       vorn::VornSymbolIcon::pixmap("folder.fill", side, accent(), devicePixelRatioF()));
    painter.setPen(color(VornGlassTokens::textPrimary));
    // The text starts at 24 and is 32 pixels narrower than the button, which leaves 8 free at the
    // right as at the left. In a button of 120 it runs from 24 to 112.
    const QRect textRect(8 + side + 6, 0, width() - side - 22, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
  }

 private:
  // Both are fixed for the button's life: a change of selection or form is shown by
  // rebuildFolders(), which makes new buttons.
  bool selected_;
  bool compact_;
};

// A full row's side margins and symbol slot without the gap, title and badge: 40 pixels.
constexpr int compactRowWidth = 10 + 20 + 10;

// What assistive technology reads of a module's button: a page tab,
// selected while its module is shown, that a client presses as a click does.
class SidebarTabInterface : public QAccessibleWidget {
 public:
  explicit SidebarTabInterface(SidebarTabButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

  // Read from the button at the time of the call, so there is no second copy of the selection to
  // keep in step.
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = tab().isSelectedTab();
    return state;
  }
  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      // click() emits the same clicked signal as the mouse does, so the handler connected in
      // ModuleSidebar runs for assistive technology too.
      tab().click();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

 private:
  // The cast holds because sidebarTabInterface() makes this interface only for an object whose
  // class name it has matched.
  SidebarTabButton& tab() const { return *static_cast<SidebarTabButton*>(widget()); }
};

// Qt asks the installed factories in turn for an object's interface. Null means that this one has
// none, and the search goes on, so every other class keeps its usual interface.
QAccessibleInterface* sidebarTabInterface(const QString& className, QObject* object) {
  if (className == QLatin1String(SidebarTabButton::staticMetaObject.className()) && object->isWidgetType()) {
    return new SidebarTabInterface(static_cast<SidebarTabButton*>(object));
  }
  return nullptr;
}

}  // namespace

// ---- Tab row ----

SidebarTabButton::SidebarTabButton(CleanModuleTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab) {
  // The initializer of a static runs once, so the factory is installed with the first row and not
  // again with each further one.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(sidebarTabInterface);
    return true;
  }();
  (void)factoryInstalled;
  setCursor(Qt::PointingHandCursor);
  // Its height follows its width (a title on two lines): a fixed height
  // would hold it to one.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  // Without this flag a layout would not ask heightForWidth() and would take the height of
  // sizeHint(), which is one line's.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setFont(vorn::VornFonts::system(13, QFont::Medium));
}

// Called for every row at each refresh, so it compares first and leaves layout, tooltip and
// repaint alone when nothing differs. No badge and an empty badge count as the same.
void SidebarTabButton::present(const QString& title, const std::optional<std::string>& badge, bool selected) {
  const QString badgeText = badge ? qs(*badge) : QString();
  if (title == title_ && badgeText == badge_ && selected == selected_) {
    return;
  }
  title_ = title;
  badge_ = badgeText;
  const bool selectionChanged = selected != selected_;
  selected_ = selected;
  setText(title);
  // Title "Photos" with badge "12" reads "Photos (12)". It has to be set before updateTitleTip(),
  // which uses it as the compact row's tooltip.
  setAccessibleName(badgeText.isEmpty() ? title : title + QStringLiteral(" (") + badgeText + QLatin1Char(')'));
  setFont(vorn::VornFonts::system(13, selected ? QFont::DemiBold : QFont::Medium));
  // The room it needs, and its height, follow its title and badge.
  updateGeometry();
  updateTitleTip();
  // The selection is a member of this class and not the button's checked state, so Qt does not
  // announce it. The event says only which state changed; the client then reads the new value from
  // the interface, which is why selected_ is assigned before this.
  if (selectionChanged) {
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
  update();
}

void SidebarTabButton::setCompact(bool compact) {
  if (compact == compact_) {
    return;
  }
  compact_ = compact;
  updateGeometry();
  updateTitleTip();
  update();
}

// Titles are measured in the selected row's weight whether or not the row is selected, so a row
// asks for the same width when the selection moves and the sidebar does not change its width with
// it.
QFont SidebarTabButton::widestTitleFont() { return vorn::VornFonts::system(13, QFont::DemiBold); }

// Margin, symbol slot, gap, badge with its own gap, margin: 49 pixels without a badge, 85 with one
// 30 wide. The width of badgeRect() does not depend on the row's own width, so this holds before
// the row is laid out.
int SidebarTabButton::widthBesideTitle() const {
  const int badge = badge_.isEmpty() ? 0 : 6 + static_cast<int>(std::ceil(badgeRect().width()));
  return 10 + 20 + 9 + badge + 10;
}

// titleRoom is the room for the title alone, with widthBesideTitle() already taken off.
bool SidebarTabButton::titleFitsOneLine(int titleRoom) const {
  return QFontMetricsF(widestTitleFont()).horizontalAdvance(title_) <= titleRoom;
}

// The least width that shows the title on at most two lines: each space is tried as the break, and
// the break whose longer half is shortest wins. For words 40, 30 and 50 wide with spaces of 4, the
// whole is 128, the first break needs 84 and the second 74, so the result is 74. A title without a
// space needs its whole width.
int SidebarTabButton::twoLineTitleWidth() const {
  const QFontMetricsF metrics(widestTitleFont());
  double best = metrics.horizontalAdvance(title_);
  for (qsizetype space = title_.indexOf(QLatin1Char(' ')); space >= 0;
       space = title_.indexOf(QLatin1Char(' '), space + 1)) {
    best = std::min(best, std::max(metrics.horizontalAdvance(title_.left(space)),
                                   metrics.horizontalAdvance(title_.mid(space + 1))));
  }
  return static_cast<int>(std::ceil(best));
}

// The width for the title on one line; fitWidthToTabs() sizes the sidebar by the largest of these.
QSize SidebarTabButton::sizeHint() const {
  if (compact_) {
    return {compactRowWidth, fontMetrics().height() + 16};
  }
  const int title = static_cast<int>(std::ceil(QFontMetricsF(widestTitleFont()).horizontalAdvance(title_)));
  return {widthBesideTitle() + title, fontMetrics().height() + 16};
}

// A layout may narrow the row down to this, where the title takes two lines, before any of it is
// cut.
QSize SidebarTabButton::minimumSizeHint() const {
  if (compact_) {
    return sizeHint();
  }
  return {widthBesideTitle() + twoLineTitleWidth(), fontMetrics().height() + 16};
}

// One line comes to the font's height plus 16, the same as sizeHint(); a second adds one line
// spacing. With a height of 16 and a spacing of 17 that is 32 and 49. A title too long even for
// two lines also gets the taller row, though paintEvent() then draws it as one shortened line.
int SidebarTabButton::heightForWidth(int width) const {
  const int lines = compact_ || titleFitsOneLine(width - widthBesideTitle()) ? 1 : 2;
  return lines * fontMetrics().lineSpacing() + (fontMetrics().height() - fontMetrics().lineSpacing()) + 16;
}

QFont SidebarTabButton::badgeFont() { return vorn::VornFonts::system(caption2Size, QFont::DemiBold); }

// The capsule has 6 pixels beside the text, 2 above and below it, and ends 10 from the row's right
// edge. In a row 200 wide, text of 18 gives a badge of 30 from 160 to 190.
QRectF SidebarTabButton::badgeRect() const {
  if (badge_.isEmpty()) {
    return {};
  }
  const QFontMetrics metrics(badgeFont());
  const int badgeWidth = metrics.horizontalAdvance(badge_) + 12;
  const int badgeHeight = metrics.height() + 4;
  return {width() - 10.0 - badgeWidth, (height() - badgeHeight) / 2.0, static_cast<double>(badgeWidth),
          static_cast<double>(badgeHeight)};
}

// Uses the same margins and gaps as widthBesideTitle(), and the two have to change together:
// heightForWidth() chooses the number of lines by the one and paintEvent() by the other. In a row
// 200 wide with a badge starting at 160 the title runs from 39 to 154, which is 115, or 200 less
// 85.
QRect SidebarTabButton::titleRect() const {
  const int left = 10 + 20 + 9;
  const int right = badge_.isEmpty() ? width() - 10 : static_cast<int>(badgeRect().left()) - 6;
  return {left, 0, right - left, height()};
}

// The answer depends on the title, the badge, the form and the width, so present(), setCompact()
// and resizeEvent() all call it. A full row whose title fits on one or two lines gets an empty
// tip, which clears an earlier one.
void SidebarTabButton::updateTitleTip() {
  // A title shortened to its room is read whole from the tooltip, and a
  // compact row's title and badge.
  const QString tip = compact_ ? accessibleName() : twoLineTitleWidth() > titleRect().width() ? title_ : QString();
  if (toolTip() != tip) {
    setToolTip(tip);
  }
}

void SidebarTabButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  updateTitleTip();
}

void SidebarTabButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (selected_) {
    vorn::glassShape::fillAndStrokeInside(painter, QRectF(rect()), 9, color(VornGlassTokens::surface3),
                                          color(VornGlassTokens::borderStrong));
  }
  const QColor tint = selected_ ? accent() : color(VornGlassTokens::textSecondary);
  if (compact_) {
    const QPoint symbol((width() - tabSymbolSide) / 2, (height() - tabSymbolSide) / 2);
    painter.drawPixmap(symbol,
                       vorn::VornSymbolIcon::pixmap(symbolName(tab_), tabSymbolSide, tint, devicePixelRatioF()));
    if (!badge_.isEmpty()) {
      // The module has results: a dot at the symbol's corner.
      painter.setPen(Qt::NoPen);
      painter.setBrush(selected_ ? accent() : color(VornGlassTokens::textSecondary));
      // In a row 40 wide the symbol spans 13 to 27 and the dot 27 to 32, so the dot touches the
      // symbol's box without covering it.
      painter.drawEllipse(QPointF(symbol.x() + tabSymbolSide + 2.5, symbol.y() + 1.5), 2.5, 2.5);
    }
    return;
  }
  // The symbol of 14 is centred in the slot of 20 and so starts at 13, where a compact row 40 wide
  // has it too.
  painter.drawPixmap(QPoint(10 + (20 - tabSymbolSide) / 2, (height() - tabSymbolSide) / 2),
                     vorn::VornSymbolIcon::pixmap(symbolName(tab_), tabSymbolSide, tint, devicePixelRatioF()));
  if (!badge_.isEmpty()) {
    const QRectF capsule = badgeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(VornGlassTokens::surface2));
    painter.drawPath(vorn::glassShape::capsule(capsule));
    painter.setFont(badgeFont());
    painter.setPen(selected_ ? accent() : color(VornGlassTokens::textSecondary));
    painter.drawText(capsule, Qt::AlignCenter, badge_);
  }
  painter.setFont(font());
  painter.setPen(selected_ ? QColor(Qt::white) : color(VornGlassTokens::textSecondary));
  const QRect title = titleRect();
  // Two lines are drawn only when they help: the title is too long for one and its best break
  // fits. A title 128 wide whole and 74 at its best break is drawn on one line in a room of 130,
  // on two in 100, and on one, cut short, in 60.
  if (titleFitsOneLine(title.width()) || twoLineTitleWidth() > title.width()) {
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(title_, Qt::ElideRight, title.width()));
    return;
  }
  // Two lines, broken between words, centred as one line is.
  painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, title_);
}

// ---- Volume card ----

class ModuleSidebar::VolumeCard : public QWidget {
 public:
  VolumeCard() {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(fullHeight);
  }
  // Compact: the free space over the bar; the rest is read from the
  // tooltip.
  void setCompact(bool compact) {
    compact_ = compact;
    setFixedHeight(compact ? compactHeight : fullHeight);
    setToolTip(compact ? accessibleName() : QString());
    update();
  }
  void present(const QString& name, const QString& freeText, const QString& caption, const QColor& state,
            double fraction) {
    if (name == name_ && freeText == free_ && caption == caption_ && state == state_ && fraction == fraction_) {
      return;
    }
    name_ = name;
    free_ = freeText;
    caption_ = caption;
    state_ = state;
    fraction_ = fraction;
    setAccessibleName(name + QStringLiteral(": ") + freeText + QStringLiteral(" — ") + caption);
    // In the compact form the tooltip repeats the accessible name, which has just changed.
    setToolTip(compact_ ? accessibleName() : QString());
    update();
  }
  // Padding, gaps and bar take 35 of the 66 pixels and leave 31 for the two lines of text.
  // Compact, the padding and the bar leave 19 of the 40 for the one line.
  static constexpr int fullHeight = 66;
  static constexpr int compactHeight = 40;
  bool compact_ = false;
  QString name_;
  QString free_;
  QString caption_;
  QColor state_;
  // The filled share of the bar, expected within 0 to 1: paintEvent() multiplies the track's width
  // by it and does not clamp. 0.25 on a track of 200 fills 50.
  double fraction_ = 0;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    vorn::glassShape::fillAndStrokeInside(painter, QRectF(rect()), 10, color(VornGlassTokens::surface2),
                                          color(VornGlassTokens::borderSubtle));
    const QFont nameFont = vorn::VornFonts::system(caption2Size, QFont::DemiBold);
    QFont freeFont = vorn::VornFonts::system(caption2Size, QFont::Bold);
    const int lineHeight = QFontMetrics(nameFont).height();
    if (compact_) {
      const QRectF inner = QRectF(rect()).adjusted(6, 8, -6, -8);
      painter.setFont(freeFont);
      painter.setPen(state_);
      painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), lineHeight), Qt::AlignCenter,
                       QFontMetrics(freeFont).elidedText(free_, Qt::ElideRight, static_cast<int>(inner.width())));
      const QRectF track(inner.left(), inner.bottom() - 5, inner.width(), 5);
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.12F));
      painter.drawPath(vorn::glassShape::capsule(track));
      painter.setBrush(state_);
      painter.drawPath(vorn::glassShape::capsule(QRectF(track.topLeft(), QSizeF(track.width() * fraction_, 5))));
      return;
    }
    const QRectF inner = QRectF(rect()).adjusted(10, 10, -10, -10);
    painter.drawPixmap(QPointF(inner.left(), inner.top() + (lineHeight - 12) / 2.0),
                       vorn::VornSymbolIcon::pixmap("internaldrive.fill", 12, state_, devicePixelRatioF()));
    painter.setFont(freeFont);
    painter.setPen(state_);
    // The free space is measured first and drawn whole; the name gets what is left and is
    // shortened to it. With 180 inside and free text of 50, the name has 180 - 18 - 50 - 6 = 106.
    const int freeWidth = QFontMetrics(freeFont).horizontalAdvance(free_);
    painter.drawText(QRectF(inner.right() - freeWidth, inner.top(), freeWidth, lineHeight),
                     Qt::AlignRight | Qt::AlignVCenter, free_);
    painter.setFont(nameFont);
    painter.setPen(color(VornGlassTokens::textPrimary));
    const QRectF nameRect(inner.left() + 18, inner.top(), inner.width() - 18 - freeWidth - 6, lineHeight);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(name_, Qt::ElideRight, static_cast<int>(nameRect.width())));
    const QRectF track(inner.left(), inner.top() + lineHeight + 5, inner.width(), 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.12F));
    painter.drawPath(vorn::glassShape::capsule(track));
    painter.setBrush(state_);
    painter.drawPath(vorn::glassShape::capsule(QRectF(track.topLeft(), QSizeF(track.width() * fraction_, 5))));
    QFont captionFont = vorn::VornFonts::system(10);
    painter.setFont(captionFont);
    painter.setPen(color(VornGlassTokens::textMuted));
    painter.drawText(QRectF(inner.left(), track.bottom() + 5, inner.width(), QFontMetrics(captionFont).height()),
                     Qt::AlignLeft | Qt::AlignVCenter, caption_);
  }
};

// ---- Sidebar ----

ModuleSidebar::ModuleSidebar(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("moduleSidebar"));
  setFixedWidth(narrowestWidth);
  setAttribute(Qt::WA_TranslucentBackground);

  auto* tabsColumn = new QWidget;
  tabsColumn->setAttribute(Qt::WA_TranslucentBackground);
  auto* tabsLayout = shellWidgets::column(tabsColumn, 10);
  // Room for the focus ring around a row, which lies just outside it: the
  // column is what the scroll area shows, and cuts what leaves it.
  const int ring = vorn::focusRing::margin;
  tabsLayout->setContentsMargins(ring, ring, ring, ring);
  const auto& sections = allCleanSidebarSections();
  for (size_t index = 0; index < sections.size(); ++index) {
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    QLabel* title = shellWidgets::textLabel(10, QFont::Bold, color(VornGlassTokens::textMuted));
    title->setContentsMargins(6, 2, 6, 0);
    sectionTitles_[index] = title;
    block->addWidget(title);
    // Rows keep the order of allCleanModuleTabs() within their section. Every tab's section has to
    // be among those listed: setCompact() and readViewModel() use each slot of tabs_ without a
    // check.
    for (const CleanModuleTab tab : allCleanModuleTabs()) {
      if (section(tab) != sections[index]) {
        continue;
      }
      auto* button = new SidebarTabButton(tab);
      tabs_[static_cast<size_t>(tab)] = button;
      connect(button, &QAbstractButton::clicked, this, [this, tab] {
        // Clicking the tab already shown writes nothing. The handler does not mark the row itself;
        // the selection shows once readViewModel() has run.
        if (viewModel_.selectedTab.get() != tab) {
          viewModel_.selectedTab.set(tab);
        }
      });
      block->addWidget(button);
    }
    tabsLayout->addLayout(block);
  }

  // One widget around divider, heading and rows, so that readViewModel() hides them together when
  // there is no folder.
  foldersBlock_ = new QWidget;
  auto* foldersLayout = shellWidgets::column(foldersBlock_, 6);
  foldersLayout->addSpacing(2);
  foldersLayout->addWidget(shellWidgets::divider());
  foldersLayout->addSpacing(2);
  foldersHeading_ = shellWidgets::textLabel(10, QFont::Bold, color(VornGlassTokens::textMuted));
  foldersHeading_->setContentsMargins(6, 2, 6, 0);
  foldersLayout->addWidget(foldersHeading_);
  folderRows_ = new QVBoxLayout;
  folderRows_->setSpacing(3);
  foldersLayout->addLayout(folderRows_);
  tabsLayout->addWidget(foldersBlock_);
  // Takes up the spare height, so the rows stay together at the top in a tall window.
  tabsLayout->addStretch(1);

  scroll_ = new QScrollArea;
  QScrollArea* scroll = scroll_;
  shellWidgets::setGlassWidget(*scroll, tabsColumn);
  // The column takes the width of the visible area. As there is no horizontal scroll bar, a column
  // wider than that could not be scrolled to its end.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Its rows are the keyboard's stops, and a row Tab reaches is scrolled
  // into view: the area itself is none.
  scroll->setFocusPolicy(Qt::NoFocus);
  // A window too short for every row shows the scroll bar: without one
  // nothing would say that the shredder and the folders lie below.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The card shows through: neither the area nor its page paints a ground.
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));

  volumeCard_ = new VolumeCard;

  auto* footer = new shellWidgets::ShapeBackground(color(VornGlassTokens::success, 0.10),
                                                   color(VornGlassTokens::success, 0.25), 10);
  footer_ = footer;
  footerTitle_ = shellWidgets::textLabel(captionSize, QFont::DemiBold, color(VornGlassTokens::textPrimary));
  footerTitle_->setWordWrap(true);
  footerLine_ = shellWidgets::textLabel(caption2Size, QFont::Normal, color(VornGlassTokens::textSecondary));
  footerLine_->setWordWrap(true);
  auto* footerText = new QVBoxLayout;
  footerText->setSpacing(1);
  footerText->addWidget(footerTitle_);
  footerText->addWidget(footerLine_);
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(10, 10, 10, 10);
  footerRow->setSpacing(8);
  footerRow->addWidget(shellWidgets::symbolLabel("checkmark.shield.fill", 16, color(VornGlassTokens::success)), 0,
                       Qt::AlignCenter);
  footerRow->addLayout(footerText, 1);

  auto* content = new QWidget;
  auto* column = shellWidgets::column(content, 8);
  // Only the scroll area stretches: in a short window the rows scroll while the volume card and
  // the footer keep their place below them.
  column->addWidget(scroll, 1);
  column->addSpacing(4);
  column->addWidget(volumeCard_);
  column->addWidget(footer);
  auto* card = new vorn::VornGlassCard(cardPadding, 16, content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(card);

  // Comes after all widgets are made, because the run at the end of the constructor already reads
  // into the titles, rows, card and footer.
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  // The children ask for their own repaint when what they show has changed, so the whole view need
  // not be painted again.
  refresh_->setRepaintsWholeView(false);
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

// Reads the view model at once, without waiting for a scheduled run.
void ModuleSidebar::refresh() { refresh_->runNow(); }

void ModuleSidebar::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  // Taken once, so all texts of one pass are in the same language.
  const vorn::VornLanguage lang = vm.language.get();
  const auto& sections = allCleanSidebarSections();
  for (size_t index = 0; index < sections.size(); ++index) {
    shellWidgets::setTextIfChanged(*sectionTitles_[index], qs(title(sections[index], lang)));
  }
  const SidebarBadgeInput badges = SidebarBadgeInput::from(vm);
  for (const CleanModuleTab tab : allCleanModuleTabs()) {
    tabs_[static_cast<size_t>(tab)]->present(qs(title(tab, lang)), present::badgeText(badges, tab),
                                          vm.selectedTab.get() == tab);
  }
  // A tab chosen elsewhere (a menu, a card of the dashboard) is scrolled to.
  if (vm.selectedTab.get() != shownSelectedTab_) {
    // Remembering the tab limits the scrolling to a change of selection; otherwise each refresh
    // would pull the list back to the selected row while the user looks elsewhere in it.
    shownSelectedTab_ = vm.selectedTab.get();
    scroll_->ensureWidgetVisible(tabs_[static_cast<size_t>(shownSelectedTab_)], 0, 4);
  }

  const std::vector<std::string>& folders = vm.bookmarkedFolders.get();
  // The first shownFolders of the list at most; the minimum keeps the end iterator inside a
  // shorter list.
  const std::vector<std::string> shown(folders.begin(),
                                       folders.begin() + static_cast<std::ptrdiff_t>(std::min(folders.size(), shownFolders)));
  foldersBlock_->setVisible(!shown.empty());
  shellWidgets::setTextIfChanged(*foldersHeading_, qs(present::recentFoldersHeading(lang)));
  // Rebuilding deletes the rows, and with them the keyboard focus or a press in progress, so it is
  // done only for a change that they show. The language counts because the remove buttons' names
  // are in it.
  if (shown != shownFolders_ || vm.selectedFolderURL.get() != shownSelectedFolder_ || lang != shownFolderLanguage_) {
    rebuildFolders(shown, vm.selectedFolderURL.get());
    shownFolderLanguage_ = lang;
  }

  if (const std::optional<VolumeTelemetry> volume = vm.primaryVolume()) {
    volumeCard_->setVisible(true);
    const QColor state = vm.isPrimaryDiskBelowThreshold() ? color(VornGlassTokens::warning) : accent();
    volumeCard_->present(qs(VolumeTelemetryService::displayName(*volume, lang)),
                      qs(vorn::VornByteFormatter::format(volume->availableBytes, lang)),
                      qs(present::volumeCaption(volume->totalBytes, lang)), state, present::barFraction(*volume));
  } else {
    // The card keeps its last figures while hidden, and volumeName() and its neighbours go on
    // returning them.
    volumeCard_->setVisible(false);
  }
  shellWidgets::setTextIfChanged(*footerTitle_, qs(present::footerTitle(lang)));
  shellWidgets::setTextIfChanged(*footerLine_, qs(present::footerLine(lang)));
  // setCompact() sets this tooltip as well; here it follows a change of language.
  footer_->setToolTip(compact_ ? footerTitle_->text() + QLatin1Char('\n') + footerLine_->text() : QString());
  // Last, because the width is measured from the titles and badges set above.
  fitWidthToTabs();
}

void ModuleSidebar::setCompact(bool compact) {
  if (compact == compact_) {
    return;
  }
  // Set before the rest, since rebuildFolders() below gives the new buttons their form from it.
  compact_ = compact;
  for (QLabel* title : sectionTitles_) {
    title->setVisible(!compact);
  }
  for (SidebarTabButton* tab : tabs_) {
    tab->setCompact(compact);
  }
  foldersHeading_->setVisible(!compact);
  volumeCard_->setCompact(compact);
  footerTitle_->setVisible(!compact);
  footerLine_->setVisible(!compact);
  footer_->setToolTip(compact ? footerTitle_->text() + QLatin1Char('\n') + footerLine_->text() : QString());
  // The folder rows are made again in the new form.
  rebuildFolders(shownFolders_, shownSelectedFolder_);
}

// The most the sidebar may take in its present window. At fullWindowWidth or less that is
// narrowestWidth, in a window 30 pixels wider it is 30 more, and so on up to widestWidth. A
// sidebar that is its own window, or stands in one without a minimum width, is held to widestWidth
// alone.
int ModuleSidebar::widestWidthInWindow() const {
  const QWidget* shell = window();
  if (shell == this || shell->minimumWidth() <= 0) {
    return widestWidth;
  }
  // The module panel keeps the room it has in a window as wide as the
  // narrowest that shows the whole sidebar, where the sidebar is at its
  // narrowest: what the window is wider than that may go to the sidebar.
  return std::clamp(narrowestWidth + shell->width() - fullWindowWidth, narrowestWidth, widestWidth);
}

bool ModuleSidebar::event(QEvent* event) {
  // Either event can mean another window. Show is needed beside ParentChange because moving an
  // ancestor into a new window sends this widget no ParentChange.
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
    if (watchedWindow_ != window()) {
      if (watchedWindow_ != nullptr) {
        // Taken off the old window first, so that its resizes no longer reach this sidebar.
        watchedWindow_->removeEventFilter(this);
      }
      watchedWindow_ = window();
      watchedWindow_->installEventFilter(this);
    }
    fitWidthToTabs();
  }
  return QWidget::event(event);
}

// Only watches: the base class returns false, so the window still handles its own resize.
bool ModuleSidebar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) {
    fitWidthToTabs();
  }
  return QWidget::eventFilter(watched, event);
}

void ModuleSidebar::fitWidthToTabs() {
  if (scroll_ == nullptr || scroll_->widget() == nullptr) {
    return;  // still being made
  }
  const QWidget* shell = window();
  // Done before measuring, because a compact row's sizeHint() gives the compact width and not the
  // title's. The first two conditions are those of widestWidthInWindow(): without a real window
  // around it the sidebar keeps its full form.
  setCompact(shell != this && shell->minimumWidth() > 0 && shell->width() < fullWindowWidth);
  if (compact_) {
    // The minimum is compared too, since the width can match while the fixed limit is still an
    // earlier one. When both match nothing is set, which ends the round of resize and refit that
    // setFixedWidth() can start.
    if (width() != compactWidth || minimumWidth() != compactWidth) {
      setFixedWidth(compactWidth);
    }
    return;
  }
  int widestTab = 0;
  for (const SidebarTabButton* tab : tabs_) {
    widestTab = std::max(widestTab, tab->sizeHint().width());
  }
  // The card's padding, the column's room for the ring and the scroll bar's
  // place, kept whether it shows or not: the sidebar's width never turns on
  // its height.
  const QMargins column = scroll_->widget()->layout()->contentsMargins();
  // With a widest row of 190, column margins of 3, the padding of 12 on both sides and a scroll
  // bar of 12 this is 190 + 6 + 24 + 12 = 232.
  const int needed = widestTab + column.left() + column.right() + 2 * cardPadding +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_->verticalScrollBar());
  // The window's cap comes last and wins over what the rows need; titles then break onto two lines
  // or are shortened. The cap is itself at least narrowestWidth, so the result does not fall below
  // that.
  const int width = std::min(std::clamp(needed, narrowestWidth, widestWidth), widestWidthInWindow());
  if (width != this->width() || minimumWidth() != width) {
    setFixedWidth(width);
  }
}

void ModuleSidebar::rebuildFolders(const std::vector<std::string>& folders,
                                   const std::optional<std::string>& selected) {
  // setCompact() passes these very members; assigning them to themselves changes nothing, and the
  // loop below then reads the same list.
  shownFolders_ = folders;
  shownSelectedFolder_ = selected;
  for (auto& [open, remove] : folderButtons_) {
    // Deleting the row deletes both its buttons and takes it out of folderRows_. It happens at
    // once, so this must not run while one of those buttons is still handling its click.
    delete open->parentWidget();
  }
  folderButtons_.clear();
  const vorn::VornLanguage lang = viewModel_.language.get();
  for (const std::string& folder : folders) {
    auto* row = new QWidget;
    auto* layout = shellWidgets::row(row, 6);
    const QString name = displayName(folder);
    // Without a selected folder the comparison is false for every row, and none is raised.
    auto* open = new FolderButton(name, selected == folder, compact_);
    open->setAccessibleName(name);
    // The whole path, which the row has no room for; it also tells apart two folders with the same
    // last name.
    open->setToolTip(qs(vorn::unicode::displayText(folder)));
    auto* remove = new shellWidgets::SymbolButton("xmark", 9, color(VornGlassTokens::textMuted));
    remove->setAccessibleName(qs(present::removeFolderName(name.toStdString(), lang)));
    remove->setToolTip(remove->accessibleName());
    layout->addWidget(open, 1);
    layout->addWidget(remove);
    folderRows_->addWidget(row);
    // Kept in the order of the list, so that the row numbers of the accessors below match the
    // folders shown.
    folderButtons_.emplace_back(open, remove);
    // The handlers hold their own copy of the path: the string in the loop belongs to the caller's
    // list, which may be replaced while the row still stands.
    connect(open, &QAbstractButton::clicked, this, [this, folder] { viewModel_.selectFolderAndScan(folder); });
    connect(remove, &QAbstractButton::clicked, this, [this, folder] { viewModel_.removeBookmark(folder); });
  }
}

SidebarTabButton* ModuleSidebar::tabButton(CleanModuleTab tab) const { return tabs_[static_cast<size_t>(tab)]; }

// This and the accessors below read what the widgets hold, which is the state of the last refresh
// and not a change still waiting for one.
QStringList ModuleSidebar::sectionTitles() const {
  QStringList titles;
  for (QLabel* label : sectionTitles_) {
    titles.append(label->text());
  }
  return titles;
}

QStringList ModuleSidebar::folderNames() const {
  QStringList names;
  for (const auto& [open, remove] : folderButtons_) {
    names.append(open->text());
  }
  return names;
}

// Null for a row out of range. The button lives only until the next rebuildFolders(), so the
// pointer should not be kept across a refresh or a change of form.
QAbstractButton* ModuleSidebar::folderOpenButton(int row) const {
  return row >= 0 && static_cast<size_t>(row) < folderButtons_.size() ? folderButtons_[static_cast<size_t>(row)].first
                                                                       : nullptr;
}

QAbstractButton* ModuleSidebar::folderRemoveButton(int row) const {
  return row >= 0 && static_cast<size_t>(row) < folderButtons_.size()
             ? folderButtons_[static_cast<size_t>(row)].second
             : nullptr;
}

QWidget* ModuleSidebar::volumeCard() const { return volumeCard_; }
QString ModuleSidebar::volumeName() const { return volumeCard_->name_; }
QString ModuleSidebar::volumeFreeText() const { return volumeCard_->free_; }
QString ModuleSidebar::volumeCaption() const { return volumeCard_->caption_; }
QColor ModuleSidebar::volumeStateColor() const { return volumeCard_->state_; }
double ModuleSidebar::volumeBarFraction() const { return volumeCard_->fraction_; }
QString ModuleSidebar::footerTitle() const { return footerTitle_->text(); }

}  // namespace sorvik

#include "moc_ModuleSidebar.cpp"
