#include "SorvikApp/App/WorkspaceWidgetSeams.h"

#include "SorvikApp/App/PathBytes.h"
#include "SorvikApp/Support/QuickLookPreviewController.h"

#include <QDir>
#include <QFileDialog>

namespace sorvik {
namespace {

// The dialogs' texts come from the workspace as UTF-8.
QString fromText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::vector<std::string> DialogFilePicker::chooseItems(const OpenPanelRequest& request) {
  QFileDialog dialog(parent_, fromText(request.message));
  dialog.setDirectory(QDir::home());
  if (request.canChooseDirectories && !request.canChooseFiles) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
  } else {
    dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
  if (!request.prompt.empty()) {
    dialog.setLabelText(QFileDialog::Accept, fromText(request.prompt));
  }
  std::vector<std::string> chosen;
  if (dialog.exec() != QDialog::Accepted) {
    return chosen;
  }
  for (const QString& path : dialog.selectedFiles()) {
    chosen.push_back(pathBytes(path));
    if (!request.allowsMultipleSelection) {
      break;
    }
  }
  return chosen;
}

std::optional<std::string> DialogFilePicker::chooseSaveLocation(const SavePanelRequest& request) {
  QFileDialog dialog(parent_, fromText(request.message));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDirectory(QDir::home());
  dialog.selectFile(fromText(request.proposedFileName));
  dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return pathBytes(dialog.selectedFiles().front());
}

void PreviewWindowPanel::preview(const std::string& path) {
  QuickLookPreviewController::shared().preview(pathText(path));
}

void PreviewWindowPanel::toggle(const std::string& path) {
  QuickLookPreviewController::shared().toggle(pathText(path));
}

}  // namespace sorvik
