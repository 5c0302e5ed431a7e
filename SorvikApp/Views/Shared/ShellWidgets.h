#pragma once
// Small pieces the window's views share: the kit's view parts (UTF-8 texts
// as QStrings, plain-text labels, symbol labels, box layouts, dividers), the accent of
// the application's palette, state cards, shaped backgrounds, shortened
// labels, symbol buttons and drop zones. GUI thread only.

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornAdaptiveGrid.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornViewParts.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QBoxLayout;

namespace sorvik::shellWidgets {

// The kit's view parts (VornViewParts.h), by the names the views use.
using vorn::viewParts::column;
using vorn::viewParts::divider;
using vorn::viewParts::fontLabel;
using vorn::viewParts::localized;
using vorn::viewParts::qs;
using vorn::viewParts::row;
using vorn::viewParts::setGlassWidget;
using vorn::viewParts::setSymbol;
using vorn::viewParts::setTextColor;
using vorn::viewParts::showIf;
using vorn::viewParts::symbolLabel;
using vorn::viewParts::textLabel;
using vorn::viewParts::transparentWidget;

// Sets a label's text where it changed. A text that begins in the other
// direction than the label's column (a Hebrew name first in an English
// sentence) is led by the mark of the column's direction: it is aligned as
// its column is and laid out in the column's direction, each name keeping
// its own within its span. Qt would align such a label to the other edge and
// lay the whole sentence out right to left.
void setTextIfChanged(QLabel& label, const QString& text);
// `text` as a label in a column of `direction` shows it (see above).
QString inColumnDirection(const QString& text, Qt::LayoutDirection direction);

// The accent of the deep-emerald palette (#47E6C1), at `opacity`.
QColor accent(double opacity = 1);
QColor color(const vorn::VornColor& color, double opacity = -1);

// A card's label in the system font of `size`, wrapping when asked: the
// grid and the row it lies in decide its width, a long text never widens
// its card.
QLabel* cardLabel(double size, QFont::Weight weight, const QColor& color, bool wrap = false);

// Adds a label centred in `column`. A wrapping label gets a row of its own
// with room on both sides: added with a centring alignment it would be laid
// out at its preferred width while its row's height was worked out for the
// column's full width, cutting off the lines that wrapped.
void addCentredLabel(QBoxLayout& column, QLabel* label);

// A panel's state as a centred card: `top` (a symbol or a spinner), a title
// in `titleFont`, an explanation at most `textWidth` wide when `withText`,
// and `button` when given.
struct StateCard {
  QWidget* card = nullptr;
  QLabel* title = nullptr;
  QLabel* text = nullptr;
};
StateCard stateCard(QWidget* top, bool withText, QWidget* button, const QFont& titleFont, int textWidth = 540);

// A plain widget drawn as a filled rounded rectangle (a capsule with a
// negative radius) with a 1-pixel border inside its edge; its children lie
// on it.
class ShapeBackground : public QWidget {
 public:
  ShapeBackground(QColor fill, QColor stroke, double radius, QWidget* parent = nullptr);
  void setColors(const QColor& fill, const QColor& stroke);
  QColor fill() const { return fill_; }
  QColor stroke() const { return stroke_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor stroke_;
  double radius_;
};

// A drop zone: a glass card with a dashed outline inset 6 pixels, in the
// colour and line width `border` gives whenever it paints (its owner
// repaints it when a drag enters or leaves).
class DropZoneCard : public vorn::VornGlassCard {
 public:
  struct Border {
    QColor colour;
    double width = 1;
  };
  DropZoneCard(QWidget* content, double padding, double cornerRadius, std::function<Border()> border);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<Border()> border_;
};

// `text` shortened to `width` at its end, at a word's boundary: the words
// that fit whole and an ellipsis, never part of a word ("i…ers" of
// "installers"); a first word wider than `width` is cut within. The whole
// text where it fits.
QString elidedAtWord(const QFontMetrics& metrics, const QString& text, int width);

// A one-line label that shortens its text to its width with an ellipsis:
// at the end for a title or a sentence (`Qt::ElideRight`, at a word's
// boundary), in the middle for a path (`Qt::ElideMiddle`, which keeps its
// start and its last folder). While shortened, its tooltip holds the whole
// text. It asks for the width of the whole text but is content with none.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideMiddle, QWidget* parent = nullptr);
  explicit ElidedLabel(QWidget* parent) : ElidedLabel(Qt::ElideMiddle, parent) {}
  // A label that shows a path at one time and a sentence at another (the
  // toolbar's subtitle) shortens each as it reads.
  void setElideMode(Qt::TextElideMode mode);
  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  bool isElided() const { return text() != inColumnDirection(full_, layoutDirection()); }
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void elide();
  Qt::TextElideMode mode_;
  QString full_;
};
// The path lines' name for it (its default shortens in the middle).
using MiddleElidedLabel = ElidedLabel;

// A plain button that is only a symbol (no bezel): the pill's cancel, the
// banner's dismiss, a folder row's remove. Give it an accessible name.
class SymbolButton : public QAbstractButton {
 public:
  SymbolButton(std::string symbol, int side, QColor tint, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {side_ + 4, side_ + 4}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  int side_;
  QColor tint_;
};

// A header's texts and its actions (a search, commands): side by side where
// the row holds the actions beside `whole` (the title) at its full width,
// else the actions on a line of their own below the texts, at their leading
// edge. A title shortened to a few letters ("Sistem, T…") says nothing, and
// a header that asks for more than the window has holds the panel wider
// than the window. Its height follows its width.
class StackingRow : public QWidget {
 public:
  StackingRow(QWidget* texts, QWidget* actions, const QWidget* whole, int spacing, QWidget* parent = nullptr);
  bool isStacked() const { return stacked_; }
  // Whether a row `width` wide holds both side by side.
  bool holdsSideBySide(int width) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  static int heightOf(const QWidget& part, int width);

  QWidget* texts_;
  QWidget* actions_;
  const QWidget* whole_;
  int spacing_;
  bool stacked_ = false;
};

// The design system's adaptive grid (VornAdaptiveGrid.h), by the names the
// views use.
using vorn::adaptiveColumns;
using AdaptiveGrid = vorn::VornAdaptiveGrid;

}  // namespace sorvik::shellWidgets
