#pragma once
// Shows files to the user in the desktop's file manager. The desktop
// implementation asks the file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) to open the item's folder with the
// item selected, and when that fails opens the folder with xdg-open. The
// question may take the file manager seconds to answer, so it is asked on a
// worker of the implementation's own: showItem returns at once, on any
// thread, and never waits. Failures are silent: showing a file is a
// courtesy.

#include <filesystem>
#include <functional>
#include <memory>

namespace vorn {

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Opens the item's folder with the item selected.
  virtual void showItem(const std::filesystem::path& item) = 0;
  virtual void openFolder(const std::filesystem::path& folder) = 0;

  // The process's desktop file manager.
  static std::shared_ptr<FileManager> desktop();

  // A desktop file manager that opens folders with `openFolder` (the
  // desktop's opens them with xdg-open). Destroying it waits for the
  // questions already asked, two seconds at most in all; what is still
  // unanswered then is given up (no folder opened for it).
  using FolderOpener = std::function<void(const std::filesystem::path& folder)>;
  static std::unique_ptr<FileManager> makeDesktop(FolderOpener openFolder);
};

}  // namespace vorn
