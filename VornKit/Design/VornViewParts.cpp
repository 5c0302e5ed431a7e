/*
 * Builds labels, layouts, dividers and menu behaviour for the views, with one path for each kind:
 * the textLabel overloads end in fontLabel, symbolLabel ends in setSymbol, and the shorter divider
 * overload ends in the longer one. The setters for colour, text, symbol and visibility compare
 * with what the widget holds before they write. New objects come back as raw pointers; one made
 * without a parent belongs to the caller until a parent or layout takes it.
 */
#include "VornKit/Design/VornViewParts.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace vorn::viewParts {
namespace {

// The size policy gives the line its shape: fixed at 1 pixel on the thin axis, expanding on the
// long one.
class Divider : public QWidget {
 public:
  Divider(Qt::Orientation orientation, QColor color, QWidget* parent) : QWidget(parent), color_(std::move(color)) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (orientation == Qt::Horizontal) {
      setFixedHeight(1);
      setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
      setFixedWidth(1);
      setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override { QPainter(this).fillRect(rect(), color_); }

 private:
  QColor color_;
};

// The application's style (followed as it changes), except that menus scroll.
class ScrollingMenuStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_Menu_Scrollable) {
      return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

QString localized(std::string_view en, std::string_view tr, VornLanguage language) {
  return qs(vornText(en, tr, language));
}

QLabel* fontLabel(const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(font);
  label->setTextFormat(Qt::PlainText);
  setTextColor(*label, color);
  return label;
}

QLabel* textLabel(double pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
  return fontLabel(VornFonts::system(pixelSize, weight), color, parent);
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  QLabel* label = fontLabel(font, color, parent);
  label->setText(text);
  return label;
}

void setTextColor(QLabel& label, const QColor& color) {
  QPalette palette = label.palette();
  if (palette.color(QPalette::WindowText) == color && palette.color(QPalette::Text) == color) {
    return;
  }
  // setColor without a colour group writes the active, inactive and disabled groups alike, so a
  // disabled label keeps the colour.
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  label.setPalette(palette);
}

void setTextIfChanged(QLabel& label, const QString& text) {
  if (label.text() != text) {
    label.setText(text);
  }
}

QLabel* symbolLabel(std::string_view symbol, int side, const QColor& tint, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFixedSize(side, side);
  setSymbol(*label, symbol, side, tint);
  return label;
}

void setSymbol(QLabel& label, std::string_view symbol, int side, const QColor& tint) {
  // Panels read their state after every change of the workspace, and a
  // label repaints on every setPixmap: one that shows the symbol already
  // keeps its picture.
  const QString name = qs(symbol);
  const qreal ratio = label.devicePixelRatioF();
  const QPixmap shown = label.pixmap();
  // Size and device ratio count too: a label moved to a screen of another ratio needs a new
  // picture. A 32-pixel pixmap at ratio 2 measures 16 here and so matches side 16.
  if (!shown.isNull() && label.property("symbolName").toString() == name &&
      label.property("symbolTint").value<QColor>() == tint && shown.devicePixelRatio() == ratio &&
      shown.deviceIndependentSize().toSize() == QSize(side, side)) {
    return;
  }
  label.setPixmap(VornSymbolIcon::pixmap(symbol, side, tint, ratio));
  label.setProperty("symbolName", name);
  label.setProperty("symbolTint", tint);
}

QHBoxLayout* row(QWidget* owner, int spacing) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QWidget* transparentWidget(QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setAttribute(Qt::WA_TranslucentBackground);
  return widget;
}

QWidget* divider(Qt::Orientation orientation, QWidget* parent) {
  return divider(orientation, qColor(VornGlassTokens::borderSubtle), parent);
}

QWidget* divider(Qt::Orientation orientation, const QColor& color, QWidget* parent) {
  return new Divider(orientation, color, parent);
}

// The distance is the straight line: (4, 4) away is about 5.7 and a tap, (5, 4) is about 6.4 and a
// drag.
bool isTap(QPointF pressed, QPointF released) {
  return std::hypot(released.x() - pressed.x(), released.y() - pressed.y()) <= 6;
}

// isVisibleTo asks whether the widget would show once its parent does. isVisible would be false
// for the whole of a hidden page and so could not tell which children were hidden themselves.
void showIf(QWidget* widget, bool visible) {
  if (widget->isVisibleTo(widget->parentWidget()) != visible) {
    widget->setVisible(visible);
  }
}

// setWidget comes first, as it would undo an earlier setAutoFillBackground(false). It also takes
// ownership of the content and deletes the content it replaces.
void setGlassWidget(QScrollArea& scroll, QWidget* content) {
  scroll.setWidget(content);
  content->setAutoFillBackground(false);
  content->setAttribute(Qt::WA_TranslucentBackground);
  scroll.viewport()->setAutoFillBackground(false);
}

void scrollWhenTallerThanScreen(QMenu& menu) {
  auto* style = new ScrollingMenuStyle;
  // QWidget::setStyle takes no ownership, so the menu becomes the style's parent and deletes it.
  style->setParent(&menu);
  menu.setStyle(style);
}

void fitOpenMenuToScreen(QMenu& menu) {
  if (!menu.isVisible() || menu.screen() == nullptr) {
    return;
  }
  const QRect screen = menu.screen()->availableGeometry();
  // On a screen 800 high, a menu at 700 whose hint is 300 high would end at 999; it moves up to
  // start at 500. A hint of 900 is first cut to 800 and then starts at 0.
  QRect geometry(menu.pos(), menu.sizeHint().boundedTo(screen.size()));
  if (geometry.bottom() > screen.bottom()) {
    geometry.moveBottom(screen.bottom());
  }
  if (geometry != menu.geometry()) {
    menu.setGeometry(geometry);
  }
}

}  // namespace vorn::viewParts
