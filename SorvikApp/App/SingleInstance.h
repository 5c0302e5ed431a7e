#pragma once
// The application's single running copy: the first launch claims the slot
// and hears every later launch; a later launch hands its paths (bytes, as
// its command line gave them) to the first and ends. The paths of a later
// launch reach the shell on the GUI thread, each opened as the command
// line's are, and a launch without paths reopens the application
// (ApplicationShell::reopen); before a shell is set they are dropped (the
// window is not there yet). Made and used on the GUI thread, after the QApplication.

#include "VornKit/Platform/SingleInstanceChannel.h"

#include <QPointer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sorvik {

class ApplicationShell;

class SingleInstance {
 public:
  // Throws std::system_error when the channel's folder cannot be made
  // private or its files cannot be created.
  explicit SingleInstance(const std::vector<std::string>& paths,
                          const std::filesystem::path& directory = vorn::SingleInstanceChannel::defaultDirectory());

  // False: another copy runs and has been handed the paths.
  bool isPrimary() const { return channel_->role() == vorn::SingleInstanceChannel::Role::primary; }
  // Later launches open their paths in `shell` from now on.
  void routeTo(ApplicationShell* shell) { *shell_ = shell; }

 private:
  // Shared with the requests on their way to the GUI thread, which is the
  // only thread that reads or writes it.
  std::shared_ptr<QPointer<ApplicationShell>> shell_ = std::make_shared<QPointer<ApplicationShell>>();
  std::unique_ptr<vorn::SingleInstanceChannel> channel_;
};

}  // namespace sorvik
