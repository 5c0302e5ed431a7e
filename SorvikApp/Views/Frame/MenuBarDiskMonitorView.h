#pragma once
// The tray icon's popup panel: a glance at the machine without the main
// window (health score, up to three volumes, memory pressure, the space
// reclaimed so far, the App Trash Guard notice) and the shortcuts that
// bring up the main window on a feature and start its scan. 315 pixels
// wide. It keeps no state of its own: setInput() shows what the workspace
// holds now (in place: an open panel is never rebuilt),
// and every button only asks for its action (actionRequested); the host
// performs the steps of monitorActionSteps(). Showing the panel asks for a
// refresh. GUI thread only.

#include "SorvikApp/Views/Frame/MenuBarDiskMonitorPresenter.h"
#include "VornKit/System/VornAppVersion.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace vorn {
class VornFeedbackButton;
}  // namespace vorn

namespace sorvik {

class MonitorBar;
namespace shellWidgets {
class ShapeBackground;
}  // namespace shellWidgets

class MenuBarDiskMonitorView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int panelWidth = 315;

  explicit MenuBarDiskMonitorView(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~MenuBarDiskMonitorView() override;

  void setInput(const MenuBarMonitorInput& input, const vorn::VornAppVersion& version);
  const MenuBarMonitorPresentation& presentation() const { return presentation_; }

 signals:
  void actionRequested(sorvik::MenuBarMonitorAction action);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct VolumeRow;
  void build();

  MenuBarMonitorPresentation presentation_;
  QHBoxLayout* header_ = nullptr;
  QLabel* score_ = nullptr;
  vorn::VornFeedbackButton* feedback_ = nullptr;
  vorn::VornLanguage feedbackLanguage_ = vorn::VornLanguage::en;
  vorn::VornAppVersion feedbackVersion_;
  QToolButton* refresh_ = nullptr;
  shellWidgets::ShapeBackground* alert_ = nullptr;
  QLabel* alertTitle_ = nullptr;
  QLabel* alertBytes_ = nullptr;
  QPushButton* cleanNow_ = nullptr;
  QPushButton* dismiss_ = nullptr;
  QLabel* loading_ = nullptr;
  std::vector<VolumeRow> volumes_;
  QLabel* memoryIcon_ = nullptr;
  QLabel* memoryTitle_ = nullptr;
  QLabel* memoryFigures_ = nullptr;
  MonitorBar* memoryBar_ = nullptr;
  QWidget* lifetime_ = nullptr;
  QLabel* lifetimeLabel_ = nullptr;
  QLabel* lifetimeBytes_ = nullptr;
  QPushButton* smartCare_ = nullptr;
  QPushButton* systemJunk_ = nullptr;
  QPushButton* security_ = nullptr;
  QPushButton* vadUdara_ = nullptr;
  QPushButton* emptyTrash_ = nullptr;
  QToolButton* open_ = nullptr;
  QToolButton* preferences_ = nullptr;
  QToolButton* quit_ = nullptr;
};

}  // namespace sorvik
