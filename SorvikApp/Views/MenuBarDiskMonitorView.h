#pragma once
// The tray icon's popup panel: a glance at the machine without the main
// window (health score, up to three volumes, memory pressure, the space
// reclaimed so far, the App Trash Guard notice) and the shortcuts that
// bring up the main window on a feature and start its scan. 315 pixels
// wide. It keeps no state: setInput() renders what the workspace holds now,
// and every button only asks for its action (actionRequested); the host
// performs the steps of monitorActionSteps(). Showing the panel asks for a
// refresh. GUI thread only.

#include "SorvikApp/Views/MenuBarDiskMonitorPresenter.h"
#include "VornKit/System/VornAppVersion.h"

#include <QWidget>

class QVBoxLayout;

namespace sorvik {

class MenuBarDiskMonitorView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int panelWidth = 315;

  explicit MenuBarDiskMonitorView(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

  void setInput(const MenuBarMonitorInput& input, const vorn::VornAppVersion& version);
  const MenuBarMonitorPresentation& presentation() const { return presentation_; }

 signals:
  void actionRequested(sorvik::MenuBarMonitorAction action);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild(vorn::VornLanguage language, const vorn::VornAppVersion& version);

  MenuBarMonitorPresentation presentation_;
  QVBoxLayout* layout_;
  QWidget* content_ = nullptr;
};

}  // namespace sorvik
