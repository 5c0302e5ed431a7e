#include "SorvikApp/App/SingleInstance.h"

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/Support/UtilityPriority.h"

namespace sorvik {

SingleInstance::SingleInstance(const std::vector<std::string>& paths, const std::filesystem::path& directory) {
  // Requests come in on the channel's thread and are handled on this one.
  channel_ = vorn::SingleInstanceChannel::claimForwarding(
      "Sorvik", paths,
      [shell = shell_](std::vector<std::string> opened) {
        postToGuiThread([shell, opened = std::move(opened)] {
          if (!*shell) {
            return;
          }
          if (opened.empty()) {
            (*shell)->reopen();
          } else {
            (*shell)->openPaths(opened);
          }
        });
      },
      directory);
}

}  // namespace sorvik
