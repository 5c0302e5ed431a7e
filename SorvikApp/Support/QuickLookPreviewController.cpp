#include "SorvikApp/Support/QuickLookPreviewController.h"

#include "SorvikApp/Support/PreviewWindow.h"
#include "VornKit/Utilities/PathText.h"

#include <QApplication>
#include <QThread>

#include <sys/stat.h>

namespace sorvik {
namespace {

// Lexically, as the path was given: a link in it stays a link.
std::string standardized(const std::string& path) { return vorn::standardizedPath(path); }

}  // namespace

QuickLookPreviewController::QuickLookPreviewController(QObject* parent) : QObject(parent) {
  // The window goes when the event loop ends, while the application still
  // has its widgets' machinery. The shared controller is a child of the
  // application object, so it is destroyed after QApplication's own
  // destructor has run; a scroll area's end there (the text view's) asks Qt
  // for its gesture handling, which Qt then sets up anew and nothing frees:
  // 2,744 bytes in 12 blocks at every quit after a preview.
  if (QCoreApplication* application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, this, [this] { delete panel_.data(); });
  }
}

QuickLookPreviewController::~QuickLookPreviewController() { delete panel_; }

QuickLookPreviewController& QuickLookPreviewController::shared() {
  Q_ASSERT(QThread::currentThread() == qApp->thread());
  static QuickLookPreviewController* controller = new QuickLookPreviewController(qApp);
  return *controller;
}

void QuickLookPreviewController::preview(const std::string& path) {
  const std::string cleaned = standardized(path);
  struct stat info {};
  if (cleaned.empty() || ::stat(cleaned.c_str(), &info) != 0) {
    return;
  }
  previewPaths_ = {cleaned};
  if (!panel_) {
    panel_ = new PreviewWindow();
  }
  panel_->showFile(cleaned);
}

void QuickLookPreviewController::toggle(const std::optional<std::string>& path) {
  if (!path) {
    return;
  }
  if (isPanelVisible() && !previewPaths_.empty() && standardized(previewPaths_.front()) == standardized(*path)) {
    panel_->close();
    return;
  }
  preview(*path);
}

std::optional<std::string> QuickLookPreviewController::previewItemAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= previewPaths_.size()) {
    return std::nullopt;
  }
  return previewPaths_[static_cast<size_t>(index)];
}

bool QuickLookPreviewController::isPanelVisible() const { return panel_ && panel_->isVisible(); }

}  // namespace sorvik

#include "moc_QuickLookPreviewController.cpp"
