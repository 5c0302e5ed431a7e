#pragma once
// The translucent glass button: one line of 12.5-pixel medium text in the
// primary text colour, optionally after a symbol, padded 11 pixels left and
// right and 6 above and below, on a rounded rectangle (radius 8) filled with
// the raised surface and a hairline border, or, when active, with the
// stronger surface and border. While pressed it fades to 78 % and keeps its
// size. Disabled, it is drawn at 45 %. The whole rounded rectangle takes the
// click.

#include <QAbstractButton>
#include <QFont>

#include <string>

namespace vorn {

class VornGlassButton : public QAbstractButton {
  Q_OBJECT

 public:
  // The text shown. Set it with setLabel(): an "&" in it is shown as it is
  // and never turns a key into a shortcut of the button.
  const QString& label() const { return label_; }
  void setLabel(const QString& label);

  explicit VornGlassButton(const QString& text, QWidget* parent = nullptr);
  VornGlassButton(std::string symbolName, const QString& text, QWidget* parent = nullptr);

  bool isActive() const { return active_; }
  void setActive(bool active);
  const std::string& symbolName() const { return symbolName_; }
  void setSymbolName(std::string symbolName);
  // The label's font; the default is 12.5 pixels (13 drawn), medium weight.
  void setLabelFont(const QFont& font);
  static QFont defaultFont();

  // The opacity the button is drawn with now: 0.45 while disabled, 0.78
  // while pressed, else 1.
  double currentOpacity() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static constexpr double horizontalPadding = 11;
  static constexpr double verticalPadding = 6;
  static constexpr double cornerRadius = 8;
  static constexpr double pressedOpacity = 0.78;
  static constexpr double disabledOpacity = 0.45;
  static constexpr double symbolSpacing = 5;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  int symbolSide() const;

  std::string symbolName_;
  bool active_ = false;
};

}  // namespace vorn
