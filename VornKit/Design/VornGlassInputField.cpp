#include "VornKit/Design/VornGlassInputField.h"

#include "VornKit/Design/VornGlassTokens.h"

#include <QFont>
#include <QLineEdit>
#include <QString>

#include <cmath>

namespace vorn {
namespace {

QString cssColor(const VornColor& color) {
  const auto byte = [](double component) { return static_cast<int>(std::lround(component * 255)); };
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(byte(color.red))
      .arg(byte(color.green))
      .arg(byte(color.blue))
      .arg(byte(color.alpha));
}

}  // namespace

void applyGlassInputField(QLineEdit& field, double cornerRadius, double horizontalPadding, double verticalPadding) {
  field.setFrame(false);
  QFont font = field.font();
  font.setPointSizeF(12.5);
  font.setWeight(QFont::Normal);
  field.setFont(font);
  // The border is part of the box, so the padding inside it is one point less.
  const auto inner = [](double padding) { return std::max(0L, std::lround(padding) - 1); };
  field.setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3;"
                                     " border-radius: %4px; padding: %5px %6px; }")
                          .arg(cssColor(VornGlassTokens::surface2), cssColor(VornGlassTokens::textPrimary),
                               cssColor(VornGlassTokens::borderSubtle))
                          .arg(std::lround(cornerRadius))
                          .arg(inner(verticalPadding))
                          .arg(inner(horizontalPadding)));
}

}  // namespace vorn
