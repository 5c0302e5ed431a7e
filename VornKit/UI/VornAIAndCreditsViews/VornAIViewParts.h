#pragma once
// Small widgets and helpers the AI settings views share: labels in a token
// colour, symbols, rounded panels, the capsule filter chip, and the colour
// of a chip tone. GUI thread only.

#include "VornKit/Design/ChromatophoreTheme.h"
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

inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
QColor token(const VornColor& color);
QColor withAlpha(QColor color, double alpha);
QColor toneColor(VornChipTone tone, const QColor& accent);

// Plain text (never rich text: names and messages come from outside).
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
void setTextColor(QLabel& label, const QColor& color);
QLabel* symbolLabel(std::string_view symbol, int side, const QColor& tint, QWidget* parent = nullptr);
void setSymbol(QLabel& label, std::string_view symbol, int side, const QColor& tint);

QHBoxLayout* row(int spacing);
QVBoxLayout* column(QWidget* owner, int spacing);
QWidget* transparentWidget(QWidget* parent = nullptr);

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
  QColor accent_;
};

// A horizontal hairline in the subtle border colour.
QWidget* divider(QWidget* parent = nullptr);

}  // namespace vorn::aiViewParts
