#pragma once
// The one preview of the process: shows exactly the last existing file asked
// for in the preview window, keeps no history, and closes the window when
// the file it shows is toggled again. The window is created on first use.
// GUI thread only.

#include "SorvikApp/Support/PreviewWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvik {



class QuickLookPreviewController : public QObject {
  Q_OBJECT

 public:
  explicit QuickLookPreviewController(QObject* parent = nullptr);
  ~QuickLookPreviewController() override;
  static QuickLookPreviewController& shared();

  // Shows the file or folder at `path` (cleaned of "." and ".."); a path
  // where nothing exists changes nothing.
  void preview(const QString& path);
  // Closes the window when it is open on `path`, else previews `path`;
  // without a path, nothing happens.
  void toggle(const std::optional<QString>& path);

  // What the window shows: empty, or the one cleaned path of the last
  // successful preview.
  const QStringList& previewPaths() const { return previewPaths_; }
  int numberOfPreviewItems() const { return static_cast<int>(previewPaths_.size()); }
  std::optional<QString> previewItemAt(int index) const;

  bool isPanelVisible() const;
  // The window, or null before the first preview.
  PreviewWindow* panel() const { return panel_; }

 private:
  QStringList previewPaths_;
  QPointer<PreviewWindow> panel_;
};

}  // namespace sorvik
