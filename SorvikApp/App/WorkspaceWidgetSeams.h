#pragma once
// The two seams of the workspace view model that need widgets: the open and
// save dialogs (Qt's file dialogs, modal to the main window) and the preview
// (the application's own preview window, never another program). GUI thread
// only.

#include "SorvikApp/ViewModels/FilePicker.h"
#include "SorvikApp/ViewModels/PreviewPanel.h"

#include <QPointer>
#include <QWidget>

namespace sorvik {

class DialogFilePicker : public FilePicker {
 public:
  // The dialogs are modal to `parent` when it is still there.
  void setParentWindow(QWidget* parent) { parent_ = parent; }

  std::vector<std::string> chooseItems(const OpenPanelRequest& request) override;
  std::optional<std::string> chooseSaveLocation(const SavePanelRequest& request) override;

 private:
  QPointer<QWidget> parent_;
};

class PreviewWindowPanel : public PreviewPanel {
 public:
  void preview(const std::string& path) override;
  void toggle(const std::string& path) override;
};

}  // namespace sorvik
