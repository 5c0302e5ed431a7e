#pragma once
// The workspace toolbar, the top row of the main window: the brand block
// (mark, product name and edition, version badge, feedback button and the
// subtitle of what the workspace looks at), a slot for the credits account
// pill, the live scan pill, and the global actions: Undo Trash, Smart Care,
// Clusters, Scan Folder, Rescan, Export, Preferences and the language menu.
// Every action is a call on the view model or a write of one of its fields;
// the toolbar keeps no state. The shortcuts Ctrl+O and Ctrl+K are the menu
// commands' own (one shortcut, one owner). GUI thread only; the view model
// outlives the toolbar.

#include "SorvikApp/Views/Frame/ToolbarPresenter.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornUnifiedTitlebar.h"

#include <QWidget>

class QAbstractButton;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;

namespace vorn {
class VornGlassButton;
class VornPrimaryButton;
class VornLanguageMenuButton;
class VornFeedbackButton;
}  // namespace vorn

namespace sorvik {

class CleanWorkspaceViewModel;
class LiveScanPill;
class ViewRefresh;
class YieldingRowLayout;

class WorkspaceToolbar : public QWidget {
  Q_OBJECT

 public:
  explicit WorkspaceToolbar(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);

  // The credits account pill, placed before the live scan pill; the toolbar
  // owns it from then on (a second call replaces and deletes the first).
  void setAccountWidget(QWidget* widget);
  QWidget* accountWidget() const { return account_; }
  // The suite's status pill, placed before the live scan pill (after the
  // account pill); owned from then on like the account widget.
  void setStatusWidget(QWidget* widget);
  QWidget* statusWidget() const { return status_; }

  void refresh();

  // The window's title-bar metrics: the row keeps the leading clearance at
  // its leading edge (the header bar's padding).
  void setTitlebarMetrics(const vorn::VornUnifiedTitlebarMetrics& metrics);
  static constexpr double trailingPadding = 16;
  static constexpr double verticalPadding = 12;

  LiveScanPill* scanPill() const { return pill_; }
  QAbstractButton* control(ToolbarControl control) const;
  QMenu* exportMenu() const { return exportMenu_; }
  QString subtitleText() const;
  QAbstractButton* versionButton() const { return version_; }
  vorn::VornLanguageMenuButton* languageButton() const { return language_; }
  // What the language menu does with a choice.
  void chooseLanguage(vorn::VornLanguage language);

 protected:
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void readViewModel();
  // Shows the tagline only while the whole row has room for all it asks
  // for, the tagline counted whether shown or not.
  void fitTagline();
  // Where the row has no room for the actions' labels even with its texts
  // at their shortest (a small screen), the actions show their symbols
  // alone, named by their tooltips and accessible names.
  void fitLabels();
  void applyLabels();
  void rebuildFeedbackButton();
  // Puts the row's controls in the window's tab order as they stand.
  void orderKeys();
  void applyHeaderPadding();

  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_;
  QWidget* status_ = nullptr;
  vorn::VornLanguage shownLanguage_;
  vorn::VornUnifiedTitlebarMetrics titlebarMetrics_;
  QHBoxLayout* row_;
  YieldingRowLayout* titleRow_;
  bool labelsShed_ = false;
  QWidget* tagline_;
  QLayout* titles_;
  shellWidgets::MiddleElidedLabel* subtitle_;
  QAbstractButton* version_;
  vorn::VornFeedbackButton* feedback_ = nullptr;
  QWidget* account_ = nullptr;
  LiveScanPill* pill_;
  vorn::VornGlassButton* undo_;
  vorn::VornGlassButton* smartCare_;
  vorn::VornGlassButton* clusters_;
  vorn::VornPrimaryButton* scanFolder_;
  vorn::VornGlassButton* rescan_;
  vorn::VornGlassButton* export_;
  QMenu* exportMenu_;
  QAction* exportCsv_;
  QAction* exportJson_;
  vorn::VornGlassButton* preferences_;
  vorn::VornLanguageMenuButton* language_;
};

}  // namespace sorvik
