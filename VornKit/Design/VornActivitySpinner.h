#pragma once
// The small indeterminate progress spinner of the kit's views: a
// three-quarter ring in one tint that turns while it is shown (the timer
// runs only then). `paint` draws one frame, so a button can show the same
// spinner in place of its symbol. GUI thread only.

#include <QColor>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace vorn {

class VornActivitySpinner : public QWidget {
  Q_OBJECT

 public:
  // `side`: the square's edge in pixels (10 for the mini size, 16 small).
  VornActivitySpinner(int side, const QColor& tint, QWidget* parent = nullptr);

  bool isSpinning() const { return timer_.isActive(); }
  void setTint(const QColor& tint);

  // One frame of the ring in `square`, turned by `phase` (0...1).
  static void paint(QPainter& painter, const QRectF& square, double phase, const QColor& tint);
  static constexpr int frameMilliseconds = 60;
  static constexpr int miniSide = 10;
  static constexpr int smallSide = 16;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor tint_;
  double phase_ = 0;
  QTimer timer_;
};

}  // namespace vorn
