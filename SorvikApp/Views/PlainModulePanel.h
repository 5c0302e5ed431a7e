#pragma once
// The plain panel of a module whose own panel is not part of this build:
// the module's title, what its latest result holds (counts and sizes read
// from the view model, or that there is none yet), and the one button that
// starts the module's own scan (the view model's scanActiveTab, as the
// toolbar's Rescan). It says nothing it cannot show. GUI thread only; the
// view model outlives the panel.

#include "SorvikApp/ViewModels/CleanModuleTab.h"

#include <QStringList>
#include <QWidget>

class QLabel;

namespace vorn {
class VornGlassButton;
}

namespace sorvik {

class CleanWorkspaceViewModel;
class ViewRefresh;

class PlainModulePanel : public QWidget {
  Q_OBJECT

 public:
  PlainModulePanel(CleanModuleTab tab, CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);

  CleanModuleTab tab() const { return tab_; }
  void refresh();
  QString titleText() const;
  QStringList summaryLines() const;
  vorn::VornGlassButton* scanButton() const { return scan_; }

  // The lines the panel shows for its tab, in the view model's language.
  static QStringList summary(CleanModuleTab tab, const CleanWorkspaceViewModel& viewModel);

 private:
  void readViewModel();

  CleanModuleTab tab_;
  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_;
  QLabel* title_;
  QLabel* note_;
  QLabel* lines_;
  vorn::VornGlassButton* scan_;
};

}  // namespace sorvik
