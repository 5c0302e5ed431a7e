#pragma once
// Small widgets and helpers the AI settings views share: the kit's view
// parts, rounded panels, the capsule filter chip, and the colour of a chip
// tone. GUI thread only.

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornViewParts.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogPresenter.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace vorn::aiViewParts {

// The kit's view parts (VornViewParts.h): plain-text labels, symbols, box
// layouts, the divider and the transparent holder.
using viewParts::column;
using viewParts::divider;
using viewParts::qs;
using viewParts::row;
using viewParts::setSymbol;
using viewParts::setTextColor;
using viewParts::symbolLabel;
using viewParts::textLabel;
using viewParts::transparentWidget;

QColor token(const VornColor& color);
QColor toneColor(VornChipTone tone, const QColor& accent);

// A rounded rectangle behind the widget's layout, with an optional 1-pixel
// border inside its edge.
class RoundedPanel : public QWidget {
 public:
  RoundedPanel(QColor fill, double radius, std::optional<QColor> border = std::nullopt, QWidget* parent = nullptr);
  void setColors(QColor fill, std::optional<QColor> border);
  const QColor& fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  double radius_;
  std::optional<QColor> border_;
};

// A filter chip: its title on a capsule, filled with the accent colour while
// selected.
class FilterChip : public QAbstractButton {
 public:
  FilterChip(const QString& title, QColor accent, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont titleFont(bool selected) const;

  QColor accent_;
};

}  // namespace vorn::aiViewParts
