#pragma once
// The open and save dialogs the workspace asks the user with. Modal: each
// call returns when the user has chosen or cancelled. Called on the GUI
// thread. The dialogs are widgets, so the implementation lives with the
// application's views; the workspace only holds this interface.

#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct OpenPanelRequest {
  std::string prompt;   // the confirming button; empty for the dialog's own
  std::string message;  // a line above the list; may be empty
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool allowsMultipleSelection = false;
  bool canCreateDirectories = false;
  // Only applications may be chosen: AppImage files, and folders that are
  // applications (Flatpak applications, bundles), which are chosen rather
  // than entered.
  bool choosesApplications = false;
};

struct SavePanelRequest {
  std::string proposedFileName;
  std::string message;
  bool canCreateDirectories = true;
  // The one type of file offered, as a name filter ("CSV (*.csv)"), and the
  // suffix a name typed without one gets ("csv"); empty: any file.
  std::string nameFilter;
  std::string defaultSuffix;
};

class FilePicker {
 public:
  virtual ~FilePicker() = default;
  // The chosen paths in the dialog's order; empty when cancelled.
  virtual std::vector<std::string> chooseItems(const OpenPanelRequest& request) = 0;
  // The chosen destination; nothing when cancelled.
  virtual std::optional<std::string> chooseSaveLocation(const SavePanelRequest& request) = 0;
};

}  // namespace sorvik
