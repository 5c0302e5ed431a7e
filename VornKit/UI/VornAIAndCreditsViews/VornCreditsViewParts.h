#pragma once
// Small pieces the credits views share: the kit's view parts, the health
// dot, a tinted rounded box (badges, warning and error
// rows, the device code), the clickable disclosure header of the sign-in
// block and the cap editor, and the subscription through which a view
// follows the account store. GUI thread only.

#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornViewParts.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QBoxLayout;
class QLayout;

namespace vorn {

class VornCreditsAccountStore;

// The kit's view parts (VornViewParts.h) by the names the credits views use.
using viewParts::qs;
using viewParts::setSymbol;
using viewParts::setTextColor;
using viewParts::symbolLabel;
using viewParts::textLabel;

QColor labelColor(const QLabel& label);

// A filled circle of one colour.
class VornColorDot : public QWidget {
  Q_OBJECT

 public:
  VornColorDot(int diameter, const QColor& color, QWidget* parent = nullptr);
  const QColor& color() const { return color_; }
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

// A box filled with one colour in a rounded rectangle (a capsule for a
// negative radius), optionally stroked inside its edge; it holds a layout.
class VornTintedBox : public QWidget {
  Q_OBJECT

 public:
  VornTintedBox(double cornerRadius, QWidget* parent = nullptr);
  void setColors(const QColor& fill, const QColor& stroke = Qt::transparent);
  const QColor& fill() const { return fill_; }
  const QColor& stroke() const { return stroke_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double cornerRadius_;
  QColor fill_;
  QColor stroke_ = Qt::transparent;
};

// A row that folds a section open and shut: a chevron (down while open,
// right while shut), a title, a flexible space and an optional hint at the
// trailing edge. The whole row takes the click.
class VornDisclosureHeader : public QAbstractButton {
  Q_OBJECT

 public:
  struct Style {
    double chevronSize = 10;
    double titleSize = 11;
    QFont::Weight titleWeight = QFont::Medium;
    VornColor titleColor = VornGlassTokens::textSecondary;
    double hintSize = 11;
    double spacing = 6;
  };

  explicit VornDisclosureHeader(Style style, QWidget* parent = nullptr);

  void setState(bool expanded, const QString& title, const QString& hint);
  bool isExpanded() const { return expanded_; }
  const QString& title() const { return title_; }
  const QString& hint() const { return hint_; }
  std::string_view chevronSymbol() const { return expanded_ ? "chevron.down" : "chevron.right"; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Style style_;
  bool expanded_ = false;
  QString title_;
  QString hint_;
};

// Follows the account store for one view: every change the store publishes
// schedules one call of `refresh` on the view's next turn of the event loop
// (a burst of changes gives one call, and a view never redraws inside the
// store's own operation). Ends with the subscription or the view.
class VornCreditsStoreSubscription {
 public:
  VornCreditsStoreSubscription(std::shared_ptr<VornCreditsAccountStore> store, QObject& view,
                               std::function<void()> refresh);
  ~VornCreditsStoreSubscription();
  VornCreditsStoreSubscription(const VornCreditsStoreSubscription&) = delete;
  VornCreditsStoreSubscription& operator=(const VornCreditsStoreSubscription&) = delete;

  // Asks for one refresh, as a change of the store does.
  void schedule();

 private:
  std::shared_ptr<VornCreditsAccountStore> store_;
  QPointer<QObject> view_;
  std::function<void()> refresh_;
  std::shared_ptr<bool> pending_;
  int observer_ = 0;
};

// Removes and deletes every item (and widget) of `layout`.
void clearLayout(QLayout& layout);

}  // namespace vorn
