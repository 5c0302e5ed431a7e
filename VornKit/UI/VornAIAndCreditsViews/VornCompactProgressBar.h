#pragma once
// A thin capsule bar for a spend ratio: 5 pixels high and as wide as its
// layout gives it, the raised surface over the whole width and a capsule of
// the tint from the leading edge. The ratio is clamped to 0...1 (not a
// number counts as 0); any ratio above 0 shows at least 4 pixels of fill.
// GUI thread only.

#include <QColor>
#include <QWidget>

namespace vorn {

class VornCompactProgressBar : public QWidget {
  Q_OBJECT

 public:
  VornCompactProgressBar(double ratio, const QColor& tint, QWidget* parent = nullptr);

  double ratio() const { return ratio_; }
  const QColor& tint() const { return tint_; }
  void setRatio(double ratio, const QColor& tint);

  // The width of the tinted fill on a bar `width` pixels wide.
  static double fillWidth(double ratio, double width);

  static constexpr int barHeight = 5;
  static constexpr double minimumFill = 4;

  QSize sizeHint() const override { return {120, barHeight}; }
  QSize minimumSizeHint() const override { return {0, barHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double ratio_;
  QColor tint_;
};

}  // namespace vorn
