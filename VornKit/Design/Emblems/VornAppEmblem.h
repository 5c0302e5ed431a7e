#pragma once
// A view showing an application's emblem in a `size` × `size` square. The
// image comes from the renderer's cache at scale 2 whatever the screen's, so
// every emblem view of one identity and size shares one image, stretched
// smoothly to the square. A template emblem is tinted with the view's
// foreground colour (its palette's window text); otherwise it shows its own
// white-glass colours. GUI thread only, like every widget.

#include "VornKit/Design/Emblems/VornAppIdentity.h"

#include <QWidget>

namespace vorn {

class VornAppEmblem : public QWidget {
  Q_OBJECT

 public:
  VornAppEmblem(VornAppIdentity app, double size, bool asTemplate, QWidget* parent = nullptr);

  VornAppIdentity app() const { return app_; }
  double emblemSize() const { return size_; }
  bool asTemplate() const { return asTemplate_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The scale at which every emblem view asks for its image.
  static constexpr double imageScale = 2;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VornAppIdentity app_;
  double size_;
  bool asTemplate_;
};

}  // namespace vorn
