#pragma once
// The one preview of the process: shows exactly the last existing file asked
// for in the preview window, keeps no history, and closes the window when
// the file it shows is toggled again. Paths are the file names' bytes (see
// PathBytes.h): a name that is not UTF-8 is previewed like any other. The
// window is created on first use and goes when the application's event
// loop ends. GUI thread only.

#include "SorvikApp/Support/PreviewWindow.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class QuickLookPreviewController : public QObject {
  Q_OBJECT

 public:
  explicit QuickLookPreviewController(QObject* parent = nullptr);
  ~QuickLookPreviewController() override;
  static QuickLookPreviewController& shared();

  // Shows the file or folder at `path` (standardised: no "." or ".."); a
  // path where nothing exists changes nothing.
  void preview(const std::string& path);
  // Closes the window when it is open on `path`, else previews `path`;
  // without a path, nothing happens.
  void toggle(const std::optional<std::string>& path);

  // What the window shows: empty, or the one standardised path of the last
  // successful preview.
  const std::vector<std::string>& previewPaths() const { return previewPaths_; }
  int numberOfPreviewItems() const { return static_cast<int>(previewPaths_.size()); }
  std::optional<std::string> previewItemAt(int index) const;

  bool isPanelVisible() const;
  // The window, or null before the first preview.
  PreviewWindow* panel() const { return panel_; }

 private:
  std::vector<std::string> previewPaths_;
  QPointer<PreviewWindow> panel_;
};

}  // namespace sorvik
