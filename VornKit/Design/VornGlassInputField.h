#pragma once
// Turns a plain line edit into the theme's glass input field: no system
// bezel, 12.5-pixel regular text in the primary text colour, the given
// padding, on a rounded rectangle of the raised surface with a hairline
// border inside its edge.

class QLineEdit;

namespace vorn {

void applyGlassInputField(QLineEdit& field, double cornerRadius, double horizontalPadding, double verticalPadding);

}  // namespace vorn
