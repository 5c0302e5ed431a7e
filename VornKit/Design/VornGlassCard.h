#pragma once
// The glass card: a content widget padded on all four edges, on a rounded
// rectangle filled with the card surface token and outlined inside its edge
// by a 1-pixel hairline border. The card owns its content.

#include <QWidget>

namespace vorn {

class VornGlassCard : public QWidget {
  Q_OBJECT

 public:
  VornGlassCard(double padding, double cornerRadius, QWidget* content, QWidget* parent = nullptr);

  double padding() const { return padding_; }
  double cornerRadius() const { return cornerRadius_; }
  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double padding_;
  double cornerRadius_;
  QWidget* content_;
};

}  // namespace vorn
