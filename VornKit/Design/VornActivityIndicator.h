#pragma once
// A small spinning progress indicator: a three-quarter ring in one tint that
// turns while the widget is shown, for buttons and rows that wait on work
// done elsewhere. It never blocks; a hidden indicator stops its timer.

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace vorn {

class VornActivityIndicator : public QWidget {
  Q_OBJECT

 public:
  explicit VornActivityIndicator(int side, QColor tint, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {side_, side_}; }
  bool isSpinning() const { return timer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int side_;
  QColor tint_;
  int angle_ = 0;
  QTimer timer_;
};

}  // namespace vorn
