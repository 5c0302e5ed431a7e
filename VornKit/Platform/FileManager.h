#pragma once
// Shows files to the user in the desktop's file manager. The desktop
// implementation asks the file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) to open the item's folder with the
// item selected, and otherwise opens the folder with xdg-open. Failures are
// silent: showing a file is a courtesy.

#include <filesystem>
#include <memory>

namespace vorn {

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Opens the item's folder with the item selected.
  virtual void showItem(const std::filesystem::path& item) = 0;
  virtual void openFolder(const std::filesystem::path& folder) = 0;

  static std::shared_ptr<FileManager> desktop();
};

}  // namespace vorn
