#pragma once
// The application's own preview window: an image, the start of a text file,
// or a file's icon, name and size. Called on the GUI thread. The window is a
// widget, so the implementation lives with the application's views.

#include <string>

namespace sorvik {

class PreviewPanel {
 public:
  virtual ~PreviewPanel() = default;
  // Shows one existing file; nothing happens for a missing one.
  virtual void preview(const std::string& path) = 0;
  // Closes the window when it is shown with this very file, else previews it.
  virtual void toggle(const std::string& path) = 0;
};

}  // namespace sorvik
