#include "SorvikApp/App/WorkspaceWidgetSeams.h"

#include "SorvikApp/Support/QuickLookPreviewController.h"

#include <QDir>
#include <QFileDialog>

namespace sorvik {
namespace {

QString fromBytes(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toBytes(const QString& path) {
  const QByteArray bytes = path.toLocal8Bit();
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

}  // namespace

std::vector<std::string> DialogFilePicker::chooseItems(const OpenPanelRequest& request) {
  QFileDialog dialog(parent_, fromBytes(request.message));
  dialog.setDirectory(QDir::home());
  if (request.canChooseDirectories && !request.canChooseFiles) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
  } else {
    dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
  if (!request.prompt.empty()) {
    dialog.setLabelText(QFileDialog::Accept, fromBytes(request.prompt));
  }
  std::vector<std::string> chosen;
  if (dialog.exec() != QDialog::Accepted) {
    return chosen;
  }
  for (const QString& path : dialog.selectedFiles()) {
    chosen.push_back(toBytes(path));
    if (!request.allowsMultipleSelection) {
      break;
    }
  }
  return chosen;
}

std::optional<std::string> DialogFilePicker::chooseSaveLocation(const SavePanelRequest& request) {
  QFileDialog dialog(parent_, fromBytes(request.message));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDirectory(QDir::home());
  dialog.selectFile(fromBytes(request.proposedFileName));
  dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return toBytes(dialog.selectedFiles().front());
}

void PreviewWindowPanel::preview(const std::string& path) { QuickLookPreviewController::shared().preview(fromBytes(path)); }

void PreviewWindowPanel::toggle(const std::string& path) { QuickLookPreviewController::shared().toggle(fromBytes(path)); }

}  // namespace sorvik
