#pragma once
// A container drawn as the theme draws its glass surfaces (a rounded
// rectangle or capsule, filled, with a hairline inside its edge), in colours
// of the caller's choice: the duplicate views' banner, filter box and funnel
// pills. The layout and children are the caller's.

#include "VornKit/Design/VornGlassShape.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace sorvik {

class TintedPanel : public QWidget {
 public:
  TintedPanel(QColor fill, QColor border, double radius, QWidget* parent = nullptr)
      : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), radius_(radius) {
    setAttribute(Qt::WA_TranslucentBackground);
  }

  const QColor& fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    vorn::glassShape::fillAndStrokeInside(painter, QRectF(rect()), radius_, fill_, border_);
  }

 private:
  QColor fill_;
  QColor border_;
  double radius_;
};

}  // namespace sorvik
