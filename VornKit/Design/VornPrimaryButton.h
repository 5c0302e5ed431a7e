#pragma once
// The bright primary button: one line of 13-pixel semibold text in black at
// 90 %, padded 14 pixels left and right and 7 above and below, on a rounded
// rectangle (radius 9) of white at 96 %. Pressing it eases out over 0.12
// seconds to white at 82 % and a scale of 0.98 about its centre, and back
// when released. Disabled, it is drawn at 45 %. The whole rounded rectangle
// takes the click. A symbol, or
// while busy a turning spinner, may stand before the text, in the text's
// colour and as tall as its capitals.

#include <QAbstractButton>
#include <QTimer>
#include <QVariantAnimation>

#include <string>

namespace vorn {

class VornPrimaryButton : public QAbstractButton {
  Q_OBJECT

 public:
  // The text shown. Set it with setLabel(): an "&" in it is shown as it is
  // and never turns a key into a shortcut of the button.
  const QString& label() const { return label_; }
  void setLabel(const QString& label);

  explicit VornPrimaryButton(const QString& text, QWidget* parent = nullptr);

  // The symbol before the text; empty for none.
  const std::string& symbolName() const { return symbolName_; }
  void setSymbolName(std::string symbolName);
  // Busy: a spinner stands where the symbol would (also without a symbol).
  bool isBusy() const { return busy_; }
  void setBusy(bool busy);
  // Between the symbol or spinner and the text.
  void setLeadingSpacing(double spacing);

  // How far the press look has gone: 0 released, 1 fully pressed.
  double pressProgress() const { return pressProgress_; }
  // The fill opacity and the scale for a press progress.
  static double fillOpacity(double pressProgress);
  static double scale(double pressProgress);
  const QVariantAnimation& pressAnimation() const { return animation_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static constexpr double horizontalPadding = 14;
  static constexpr double verticalPadding = 7;
  static constexpr double cornerRadius = 9;
  static constexpr double restingFill = 0.96;
  static constexpr double pressedFill = 0.82;
  static constexpr double pressedScale = 0.98;
  static constexpr int animationMilliseconds = 120;
  static constexpr double disabledOpacity = 0.45;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  void animateTo(double target);
  int leadingSide() const;

  std::string symbolName_;
  bool busy_ = false;
  double leadingSpacing_ = 6;
  double spinPhase_ = 0;
  QTimer spinTimer_;

  double pressProgress_ = 0;
  QVariantAnimation animation_;
};

}  // namespace vorn
