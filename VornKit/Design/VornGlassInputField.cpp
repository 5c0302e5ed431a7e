/*
 * Restyles an existing line edit without subclassing it. The field's own frame and background are
 * made clear, and an event filter paints the glass just before the field draws its text, cursor
 * and selection over it.
 */
#include "VornKit/Design/VornGlassInputField.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace vorn {
namespace {

// Paints the glass surface under the field's own text: it sees the field's
// paint event first and lets the field paint on top.
class GlassFieldSurface : public QObject {
 public:
  // The field is the filter's parent, so the filter is deleted with it and the reference does not
  // outlive the field.
  GlassFieldSurface(QLineEdit& field, double cornerRadius) : QObject(&field), field_(field), radius_(cornerRadius) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &field_ && event->type() == QEvent::Paint) {
      // The painter ends with this block, before the field opens its own on the same widget.
      QPainter painter(&field_);
      glassShape::fillAndStrokeInside(painter, QRectF(field_.rect()), radius_, qColor(VornGlassTokens::surface2),
                                      qColor(VornGlassTokens::borderSubtle));
    }
    // Returning true would swallow the paint event and leave the field without text.
    return false;
  }

 private:
  QLineEdit& field_;
  double radius_;
};

}  // namespace

void applyGlassInputField(QLineEdit& field, double cornerRadius, double horizontalPadding, double verticalPadding) {
  field.setFrame(false);
  field.setAttribute(Qt::WA_TranslucentBackground);
  field.setAutoFillBackground(false);
  field.setFont(VornFonts::system(12.5, QFont::Normal));
  QPalette colors = field.palette();
  // An opaque base would cover the glass, which is painted first.
  colors.setColor(QPalette::Base, Qt::transparent);
  colors.setColor(QPalette::Text, qColor(VornGlassTokens::textPrimary));
  field.setPalette(colors);
  // Text margins are whole pixels: a padding of 7.5 becomes 8.
  const int horizontal = static_cast<int>(std::lround(horizontalPadding));
  const int vertical = static_cast<int>(std::lround(verticalPadding));
  field.setTextMargins(horizontal, vertical, horizontal, vertical);
  for (QObject* child : field.children()) {
    if (dynamic_cast<GlassFieldSurface*>(child) != nullptr) {
      field.removeEventFilter(child);
      delete child;
    }
  }
  field.installEventFilter(new GlassFieldSurface(field, cornerRadius));
}

}  // namespace vorn
