#pragma once
// A transient notice: a symbol and the message, side by side, on a dark
// capsule (black at 84 %, hairline border, soft shadow). An error shows the
// warning triangle in the warning colour, anything else the check mark in
// the success colour. The message is shown as plain text, exactly as given.
// The banner neither times out nor animates: its host shows and removes it.

#include <QLabel>
#include <QWidget>

#include <string>

namespace vorn {

class VornToastBanner : public QWidget {
  Q_OBJECT

 public:
  VornToastBanner(const QString& message, bool isError, QWidget* parent = nullptr);

  QString message() const { return text_->text(); }
  bool isError() const { return isError_; }
  // "exclamationmark.triangle.fill" for an error, else "checkmark.circle.fill".
  std::string symbolName() const;
  QColor symbolColor() const;

  static constexpr double horizontalPadding = 16;
  static constexpr double verticalPadding = 10;
  static constexpr int spacing = 8;
  static constexpr int symbolSide = 16;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isError_;
  QLabel* symbol_;
  QLabel* text_;
};

}  // namespace vorn
