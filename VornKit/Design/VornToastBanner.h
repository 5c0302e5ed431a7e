#pragma once
// A transient notice: a symbol and the message, side by side, on a dark
// capsule (black at 84 %, hairline border, soft shadow). An error shows the
// warning triangle in the warning colour, anything else the check mark in
// the success colour. The message is shown as plain text, exactly as given.
// The banner neither times out nor animates: its host shows and removes it.
//
// The shadow is painted by the banner itself, inside margins around the
// capsule (capsuleRect()), from a blurred picture kept per size. A graphics
// effect would draw it through QWidget::render, which first delivers every
// pending resize of the whole window, hidden menus included: showing a
// toast then laid out menus no one had opened, inside a frame.

#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QWidget>

#include <string>

namespace vorn {

class VornToastBanner : public QWidget {
  Q_OBJECT

 public:
  VornToastBanner(const QString& message, bool isError, QWidget* parent = nullptr);

  QString message() const { return text_->text(); }
  // Keeps the banner (its shadow margins included) within `width`: a
  // message too long for one line then wraps at its words onto as many
  // lines as it needs, never cut off at the window's edge.
  void limitWidth(int width);
  bool isError() const { return isError_; }
  // "exclamationmark.triangle.fill" for an error, else "checkmark.circle.fill".
  std::string symbolName() const;
  QColor symbolColor() const;
  // The capsule inside the banner; the margins around it hold the shadow.
  QRect capsuleRect() const { return rect().marginsRemoved(shadowMargins()); }
  // The shadow's reach beyond the capsule on each side: its blur around
  // the capsule moved down by its offset.
  static QMargins shadowMargins() {
    return {shadowBlur, shadowBlur - shadowOffsetY, shadowBlur, shadowBlur + shadowOffsetY};
  }

  static constexpr double horizontalPadding = 16;
  static constexpr double verticalPadding = 10;
  static constexpr int spacing = 8;
  static constexpr int symbolSide = 16;
  static constexpr int shadowBlur = 12;
  static constexpr int shadowOffsetY = 4;
  static constexpr float shadowOpacity = 0.35F;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage& shadow();

  bool isError_;
  QLabel* symbol_;
  QLabel* text_;
  // The blurred capsule, for shadowFor_ (the capsule's size at the pixel ratio).
  QImage shadow_;
  QSizeF shadowFor_;
};

}  // namespace vorn
