#pragma once
// Shows files to the user in the desktop's file manager. The desktop
// implementation asks the file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) to open the item's folder with the
// item selected, and when that fails opens the folder with xdg-open. The
// question may take the file manager seconds to answer, so it is asked on a
// worker of the implementation's own: showItem returns at once, on any
// thread, and never waits. What became of a request is told to its outcome:
// a system without a file manager and without xdg-open shows nothing, and
// the one who asked says so.

#include <filesystem>
#include <functional>
#include <memory>

namespace vorn {

class FileManager {
 public:
  // Told once what became of a request, on the worker's thread or the
  // caller's: true when the file manager took it or the folder was opened,
  // false when nothing could show it. A request still unanswered when the
  // file manager object goes (the application quitting) is not told.
  using Outcome = std::function<void(bool shown)>;

  virtual ~FileManager() = default;
  // Opens the item's folder with the item selected.
  virtual void showItem(const std::filesystem::path& item, Outcome outcome) = 0;
  virtual void openFolder(const std::filesystem::path& folder, Outcome outcome) = 0;

  // The process's desktop file manager.
  static std::shared_ptr<FileManager> desktop();

  // A desktop file manager that opens folders with `openFolder`, which says
  // whether a program to open it was started (the desktop's starts
  // xdg-open). Destroying it waits for the questions already asked, two
  // seconds at most in all; what is still unanswered then is given up (no
  // folder opened for it).
  using FolderOpener = std::function<bool(const std::filesystem::path& folder)>;
  static std::unique_ptr<FileManager> makeDesktop(FolderOpener openFolder);
};

}  // namespace vorn
