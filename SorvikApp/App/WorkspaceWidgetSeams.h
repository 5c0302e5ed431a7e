#pragma once
// The two seams of the workspace view model that need widgets: the open and
// save dialogs (Qt's file dialogs, modal to the main window) and the preview
// (the application's own preview window, never another program). GUI thread
// only.

#include "SorvikApp/ViewModels/FilePicker.h"
#include "SorvikApp/ViewModels/PreviewPanel.h"
#include "VornKit/Design/VornKeptFileDialog.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace sorvik {

// Qt's open dialog as a request asks for it. Choosing applications, it lists
// AppImages among the files, and a folder that is an application (a Flatpak
// application's, a bundle) is chosen when confirmed rather than entered.
// Asked for files and folders alike, a selected folder is chosen when
// confirmed as a file is. For both the dialog is Qt's own, not the
// desktop's.
class OpenPanelDialog : public vorn::VornKeptFileDialog {
  Q_OBJECT

 public:
  OpenPanelDialog(QWidget* parent, const OpenPanelRequest& request);

  // The paths confirmed at the dialog's last close, as bytes, at most one
  // unless several were allowed.
  std::vector<std::string> chosenItems() const;

 public slots:
  void accept() override;

 private:
  bool choosesApplications_;
  bool choosesFilesAndFolders_;
  bool allowsMultipleSelection_;
};

// Readies a save dialog, new or kept from an earlier request, for
// `request`: its title, the home folder with the proposed name, the one type
// of file offered and the suffix a name typed without one gets (any file
// and none without them), and whether folders may be made.
void prepareSaveDialog(QFileDialog& dialog, const SavePanelRequest& request);

// The dialogs are made once and kept, hidden, with their window: the save
// dialog, and an open dialog for each kind of request (what it may choose,
// with or without a prompt of its own). Qt's file dialog writes its settings
// file (a lock, a write, an fsync) when it is destroyed, which then happens
// once, at quit, rather than on the GUI thread after every choice. Each use
// starts afresh, in the home (see VornKeptFileDialog).
class DialogFilePicker : public FilePicker {
 public:
  // The dialogs are modal to `parent` when it is still there.
  void setParentWindow(QWidget* parent) { parent_ = parent; }

  std::vector<std::string> chooseItems(const OpenPanelRequest& request) override;
  std::optional<std::string> chooseSaveLocation(const SavePanelRequest& request) override;

 private:
  // What an open dialog is made for; its texts are set at each use.
  using OpenDialogKind = std::tuple<bool, bool, bool, bool, bool, bool>;
  static OpenDialogKind kindOf(const OpenPanelRequest& request);

  QPointer<QWidget> parent_;
  QPointer<vorn::VornKeptFileDialog> saveDialog_;
  std::map<OpenDialogKind, QPointer<OpenPanelDialog>> openDialogs_;
};

class PreviewWindowPanel : public PreviewPanel {
 public:
  void preview(const std::string& path) override;
  void toggle(const std::string& path) override;
};

}  // namespace sorvik
