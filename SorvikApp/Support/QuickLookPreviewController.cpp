#include "SorvikApp/Support/QuickLookPreviewController.h"

#include "SorvikApp/Support/PreviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace sorvik {

QuickLookPreviewController::QuickLookPreviewController(QObject* parent) : QObject(parent) {}

QuickLookPreviewController::~QuickLookPreviewController() { delete panel_; }

QuickLookPreviewController& QuickLookPreviewController::shared() {
  Q_ASSERT(QThread::currentThread() == qApp->thread());
  static QuickLookPreviewController* controller = new QuickLookPreviewController(qApp);
  return *controller;
}

void QuickLookPreviewController::preview(const QString& path) {
  const QString cleaned = QDir::cleanPath(path);
  if (cleaned.isEmpty() || !QFileInfo::exists(cleaned)) {
    return;
  }
  previewPaths_ = QStringList{cleaned};
  if (!panel_) {
    panel_ = new PreviewWindow();
  }
  panel_->showFile(cleaned);
}

void QuickLookPreviewController::toggle(const std::optional<QString>& path) {
  if (!path) {
    return;
  }
  if (isPanelVisible() && !previewPaths_.isEmpty() &&
      QDir::cleanPath(previewPaths_.first()) == QDir::cleanPath(*path)) {
    panel_->close();
    return;
  }
  preview(*path);
}

std::optional<QString> QuickLookPreviewController::previewItemAt(int index) const {
  if (index < 0 || index >= previewPaths_.size()) {
    return std::nullopt;
  }
  return previewPaths_.at(index);
}

bool QuickLookPreviewController::isPanelVisible() const { return panel_ && panel_->isVisible(); }

}  // namespace sorvik
