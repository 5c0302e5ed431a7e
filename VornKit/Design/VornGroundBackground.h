#pragma once
// The full-window ground of the theme: a linear gradient through the
// palette's three ground stops from the top-leading to the bottom-trailing
// corner, under a soft white glow centred on the top-leading corner (white
// at 9 % at 20 pixels fading to clear at 520 pixels). It fills whatever room
// it is given; place content over it or inside its layout.

#include "VornKit/Design/ChromatophoreTheme.h"

#include <QPixmap>
#include <QWidget>

class QPainter;

namespace vorn {

class VornGroundBackground : public QWidget {
  Q_OBJECT

 public:
  explicit VornGroundBackground(VornProductPalette palette, QWidget* parent = nullptr);

  VornProductPalette productPalette() const { return palette_; }

  // The ground of `palette` painted over `bounds`, leading edge on the
  // right when `mirrored`: for a picture that shows it without a widget.
  static void paint(QPainter& painter, const QRectF& bounds, VornProductPalette palette, bool mirrored);

  static constexpr double glowOpacity = 0.09;
  static constexpr double glowStartRadius = 20;
  static constexpr double glowEndRadius = 520;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The picture for the present size, direction and pixel ratio, made if
  // it is not.
  void preparePicture();

  VornProductPalette palette_;
  bool preparePending_ = false;
  QPixmap picture_;  // the ground as last painted
  bool pictureMirrored_ = false;
};

}  // namespace vorn
