#pragma once
// The tray icon: the label's symbol drawn as its icon, the label's text as
// its tool tip, and a small frameless popup with the way back into the main
// window and Quit. Without a system tray there is no icon, and closing the
// main window quits (see main.cpp). GUI thread only.

#include "SorvikApp/App/TrayLabel.h"

#include <QObject>
#include <QPixmap>

#include <functional>

class QLabel;
class QPushButton;
class QSystemTrayIcon;
class QWidget;

namespace sorvik {

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  TrayIcon(std::function<void()> openMainWindow, QObject* parent = nullptr);
  ~TrayIcon() override;

  void setLabel(const TrayLabel& label);
  const TrayLabel& label() const { return label_; }
  void setTexts(const QString& openText, const QString& quitText);

  // The symbol drawn at `size` pixels: a pie chart, a warning triangle or a
  // shield with an exclamation mark.
  static QPixmap symbolPixmap(const std::string& symbol, int size);

 signals:
  void quitRequested();

 private:
  void togglePopup();

  std::function<void()> openMainWindow_;
  TrayLabel label_;
  QSystemTrayIcon* icon_ = nullptr;
  QWidget* popup_ = nullptr;
  QLabel* popupText_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* quitButton_ = nullptr;
};

}  // namespace sorvik
