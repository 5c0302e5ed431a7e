#include "SorvikApp/App/WorkspaceWidgetSeams.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/Support/QuickLookPreviewController.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/Uninstaller/ApplicationIdentity.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace sorvik {
namespace {

// The dialogs' texts come from the workspace as UTF-8.
using shellWidgets::qs;

// Runs the dialog; the window it asked for has the keys again afterwards.
// A desktop's window manager activates it when the dialog goes; without one
// nothing would, and Tab would move nothing in it.
void ask(QDialog& dialog) {
  dialog.exec();
  if (QWidget* window = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
      window != nullptr && window->isVisible() && !window->isActiveWindow()) {
    window->activateWindow();
  }
}

}  // namespace

OpenPanelDialog::OpenPanelDialog(QWidget* parent, const OpenPanelRequest& request)
    : VornKeptFileDialog(parent, qs(request.message)),
      choosesApplications_(request.choosesApplications),
      choosesFilesAndFolders_(request.canChooseFiles && request.canChooseDirectories && !request.choosesApplications),
      allowsMultipleSelection_(request.allowsMultipleSelection) {
  // The desktop's own dialog would enter an application's folder, and
  // offers files or folders, never both.
  setOption(QFileDialog::DontUseNativeDialog, choosesApplications_ || choosesFilesAndFolders_);
  setDirectory(QDir::home());
  if (request.canChooseDirectories && !request.canChooseFiles) {
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
  } else {
    setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  if (choosesApplications_) {
    setNameFilter(QStringLiteral("AppImage (*.AppImage *.appimage)"));
  }
  setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
  if (!request.prompt.empty()) {
    setLabelText(QFileDialog::Accept, qs(request.prompt));
  }
}

void OpenPanelDialog::accept() {
  const QStringList selected = selectedFiles();
  if (choosesApplications_ && selected.size() == 1 && QFileInfo(selected.front()).isDir() &&
      ApplicationIdentity::isApplication(pathBytes(selected.front()))) {
    QDialog::accept();  // chosen, where the file dialog would go into it
    return;
  }
  // Files and folders alike: a selected folder is chosen; a double click
  // still goes into it.
  if (choosesFilesAndFolders_ && !selected.isEmpty() &&
      std::all_of(selected.begin(), selected.end(), [](const QString& path) { return QFileInfo::exists(path); })) {
    QDialog::accept();
    return;
  }
  QFileDialog::accept();
}

std::vector<std::string> OpenPanelDialog::chosenItems() const {
  std::vector<std::string> chosen;
  for (const QString& path : acceptedFiles()) {
    chosen.push_back(pathBytes(path));
    if (!allowsMultipleSelection_) {
      break;
    }
  }
  return chosen;
}

DialogFilePicker::OpenDialogKind DialogFilePicker::kindOf(const OpenPanelRequest& request) {
  return {request.canChooseFiles,       request.canChooseDirectories, request.allowsMultipleSelection,
          request.canCreateDirectories, request.choosesApplications,  !request.prompt.empty()};
}

std::vector<std::string> DialogFilePicker::chooseItems(const OpenPanelRequest& request) {
  // Without a window to keep it, the dialog lives for this request alone.
  if (parent_.isNull()) {
    OpenPanelDialog dialog(nullptr, request);
    ask(dialog);
    return dialog.chosenItems();
  }
  QPointer<OpenPanelDialog>& kept = openDialogs_[kindOf(request)];
  if (kept.isNull() || kept->parentWidget() != parent_) {
    delete kept.data();
    kept = new OpenPanelDialog(parent_, request);
  } else {
    // As a new one would open: in the home, nothing typed or selected,
    // this request's texts.
    kept->setWindowTitle(qs(request.message));
    if (!request.prompt.empty()) {
      kept->setLabelText(QFileDialog::Accept, qs(request.prompt));
    }
    kept->startAfresh(QDir::homePath());
  }
  ask(*kept);
  return kept->chosenItems();
}

void prepareSaveDialog(QFileDialog& dialog, const SavePanelRequest& request) {
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setWindowTitle(qs(request.message));
  // The one type offered (none: any file), set anew as the dialog is kept.
  dialog.setNameFilters(request.nameFilter.empty() ? QStringList() : QStringList{qs(request.nameFilter)});
  dialog.setDefaultSuffix(qs(request.defaultSuffix));
  dialog.setDirectory(QDir::home());
  dialog.selectFile(qs(request.proposedFileName));
  dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
}

std::optional<std::string> DialogFilePicker::chooseSaveLocation(const SavePanelRequest& request) {
  // Without a window to keep it, the dialog lives for this request alone.
  std::unique_ptr<vorn::VornKeptFileDialog> ownDialog;
  if (parent_.isNull()) {
    ownDialog = std::make_unique<vorn::VornKeptFileDialog>();
  } else if (saveDialog_.isNull() || saveDialog_->parentWidget() != parent_) {
    delete saveDialog_.data();
    saveDialog_ = new vorn::VornKeptFileDialog(parent_);
  }
  vorn::VornKeptFileDialog& dialog = ownDialog ? *ownDialog : *saveDialog_;
  dialog.startAfresh(QDir::homePath());
  prepareSaveDialog(dialog, request);
  ask(dialog);
  if (dialog.acceptedFiles().isEmpty()) {
    return std::nullopt;
  }
  return pathBytes(dialog.acceptedFiles().front());
}

void PreviewWindowPanel::preview(const std::string& path) {
  QuickLookPreviewController::shared().preview(path);
}

void PreviewWindowPanel::toggle(const std::string& path) {
  QuickLookPreviewController::shared().toggle(path);
}

}  // namespace sorvik

#include "moc_WorkspaceWidgetSeams.cpp"
