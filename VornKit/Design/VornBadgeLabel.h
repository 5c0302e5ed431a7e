#pragma once
// A label drawn on a filled rounded rectangle: the small badges of the
// panels, the banner, the virtual-memory card and the tray (a score, a state,
// a figure). The fill is one colour of the caller's (a token at an opacity);
// the text colour is the label's own (setTextColor). GUI thread only.

#include <QColor>
#include <QLabel>

namespace vorn {

class VornBadgeLabel : public QLabel {
 public:
  // `radius` in pixels; a negative one draws a capsule.
  VornBadgeLabel(QColor fill, double radius, QWidget* parent = nullptr);
  const QColor& fill() const { return fill_; }
  void setFill(const QColor& fill);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  double radius_;
};

}  // namespace vorn
