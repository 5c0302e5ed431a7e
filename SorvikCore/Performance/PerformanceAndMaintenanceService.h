#pragma once
// The performance engine: memory samples, the startup list with its switch
// for the user's own items, the local snapshots of the start-up volume, and
// the nine maintenance chores. A value holding the user's home folder and
// the machine as it sees it (PerformanceEnvironment, which tests replace);
// it keeps no other state and reads the system afresh on every call.
//
// Every call blocks its thread (file reads, system tools) and belongs on a
// worker thread; calls may run at the same time. Every system tool is run
// by its located path with an argument array, never through a shell, as the
// user, and within a time limit.

#include "SorvikCore/Models/CleanupOutcome.h"
#include "SorvikCore/Performance/APFSSnapshotItem.h"
#include "SorvikCore/Performance/MaintenanceTaskResult.h"
#include "SorvikCore/Performance/MemoryOffloadSibling.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikCore/Performance/StartupAgentItem.h"
#include "SorvikCore/Performance/StartupItemLocations.h"
#include "SorvikCore/Protection/CodeSignatureStatus.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/Localization/VornLanguage.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct PerformanceEnvironment {
  // The file of a system tool by its name; nothing when it is not installed.
  std::function<std::optional<std::filesystem::path>(std::string_view name)> locateTool;
  // The signature verdict of a startup item's program.
  std::function<CodeSignatureStatus(const std::string& path)> inspectSignature;
  std::function<MemoryTelemetrySnapshot()> sampleMemory;
  // The local snapshots of the start-up volume (btrfs here).
  std::function<std::vector<APFSSnapshotItem>()> listSnapshots;
  // Empties the user's Trash for good under the protected-path guard and
  // the ignore list.
  std::function<CleanupOutcome()> emptyTrash;
  // The configuration files the system's packages installed.
  std::function<std::set<std::string>()> packageConffiles;
  StartupItemLocations startupLocations;
  // $XDG_CURRENT_DESKTOP, for autostart entries shown only in some desktops.
  std::vector<std::string> currentDesktops;
  std::string dataHome;   // the user's XDG data folder
  std::string cacheHome;  // the user's XDG cache folder
  // The user's ignore list, which every chore that deletes honours.
  std::string ignoreListFile = IgnoreListStore::defaultFileURL().string();
  std::shared_ptr<const MemoryOffloadSibling> memorySibling;
  uid_t userID = 0;
  // The maintenance tools; fontconfig may take a while on a large font set.
  std::chrono::milliseconds toolTimeLimit{std::chrono::minutes(5)};
  // The queries of the startup list (systemctl, launchctl) and of the
  // search indexers' status (tracker3, balooctl).
  std::chrono::milliseconds queryTimeLimit{std::chrono::seconds(20)};

  // This machine, for the user whose home folder is `homeDirectory` (the
  // XDG folders of the environment when it is the current user's home).
  static PerformanceEnvironment forHome(const std::string& homeDirectory);
};

class PerformanceAndMaintenanceService {
 public:
  explicit PerformanceAndMaintenanceService(const std::string& homeDirectory);
  PerformanceAndMaintenanceService(const std::string& homeDirectory, PerformanceEnvironment environment);

  const std::string& homeDirectory() const { return homeDirectory_; }
  const PerformanceEnvironment& environment() const { return environment_; }

  // One sample of this machine's memory: two small reads of /proc, no tool.
  static MemoryTelemetrySnapshot currentMemoryTelemetry();

  // A memory sample first, then the startup list and the snapshots read at
  // the same time. Never fails and does not stop once started.
  PerformanceAuditReport auditPerformance(bool includeGlobalLaunchItems) const;

  // The startup items of every folder of the environment's locations (only
  // the user's own without `includeGlobal`), sorted: system items, then
  // system services, then the user's own; enabled before disabled; then by
  // label in the user's order of names. Never fails.
  std::vector<StartupAgentItem> scanStartupAgents(bool includeGlobal) const;
  // launchd's disabled labels (`launchctl print-disabled gui/<uid>`); empty
  // where launchctl does not exist.
  std::map<std::string, bool> readDisabledLaunchctlLabels() const;
  // The disabled flags of the units the user's (or, with `systemScope`, the
  // system's) service manager knows; empty when it cannot be asked.
  std::map<std::string, bool> readSystemdUnitStates(bool systemScope) const;
  static std::map<std::string, bool> parseLaunchctlDisabledOutput(std::string_view output);
  // `systemctl list-unit-files --no-legend` lines: "disabled" and "masked"
  // states are disabled; enabled, static, indirect, generated, transient,
  // alias and linked states are not; other lines are skipped.
  static std::map<std::string, bool> parseSystemctlUnitFileStates(std::string_view output);

  // Switches one of the user's own items on or off: a systemd user unit
  // through `systemctl --user enable|disable` and then `start|stop`, an
  // autostart entry through its "Hidden" key (switching on also clears
  // GNOME's "X-GNOME-Autostart-enabled=false"), a launchd job through
  // launchctl where it exists. The tools' outcome is not examined: the
  // caller audits again and compares. The entry is read and written through
  // its folder opened by descriptor, never through a link at its name, and
  // never read by anyone who could not read what it was read from (see
  // vorn::UserEntryFolder, vorn::FileReach); one that cannot be read or written throws
  // StartupItemSwitchError with the reason. Throws
  // VornProcessError::nonZeroExit (code 1) with the refusal text, running
  // nothing, for an item of the system's folders or one of the system's own.
  void setUserAgentEnabled(const StartupAgentItem& item, bool enabled) const;

  std::vector<APFSSnapshotItem> listLocalAPFSSnapshots() const;
  // The lines of `tmutil listlocalsnapshots /` that begin with "com.apple.",
  // trimmed, each dated by its first dot-separated part that holds "-" and
  // is at least 10 characters long (else the whole name).
  static std::vector<APFSSnapshotItem> parseLocalSnapshotsOutput(std::string_view output);

  // Runs one chore; never throws. A chore without a counterpart here, or
  // whose tool is missing, fails and says why. Checking the search index
  // asks whichever desktop indexers are installed and says plainly when
  // none is. The summary holds both texts: the one who shows it chooses.
  MaintenanceTaskResult runMaintenanceTask(MaintenanceTaskKind kind) const;
  // Runs one tool within the environment's time limit. Succeeds only when it
  // exits with 0; otherwise the summary is its output or "Exited with code N".
  MaintenanceTaskResult runSimpleTool(MaintenanceTaskKind kind, const std::filesystem::path& executable,
                                      const std::vector<std::string>& arguments,
                                      const vorn::VornBilingualText& successText) const;

  // How long the memory chore waits for the memory application.
  static constexpr std::chrono::seconds memoryOffloadTimeout{45};

 private:
  MaintenanceTaskResult relieveMemoryPressure() const;
  MaintenanceTaskResult rebuildApplicationDatabases(const vorn::VornBilingualText& successText) const;
  // Delete the contents of the user's thumbnail folder, and of the user's
  // fontconfig cache folder before fc-cache builds it again, for good. The
  // rebuilds (fc-cache, the desktop and MIME databases) are handed the
  // folder opened and checked here, never its path (OpenedFolderHandOff).
  MaintenanceTaskResult resetThumbnailCache() const;
  MaintenanceTaskResult clearFontCache() const;
  MaintenanceTaskResult emptyTrash() const;
  // `tracker3 status` and `balooctl status`, each where installed, within the
  // query time limit: succeeds when every indexer found answered with 0.
  MaintenanceTaskResult checkSearchIndexes() const;
  // `variables` are set for the tool over this process's environment. A
  // folder handed to the tool by a stand-in path (this process's descriptor
  // of it, a private link folder) is named in what the tool says by the path
  // the user knows it by: `shownAs` pairs each stand-in with that path.
  MaintenanceTaskResult runToolWithLimit(MaintenanceTaskKind kind, const std::filesystem::path& executable,
                                         const std::vector<std::string>& arguments,
                                         const vorn::VornBilingualText& successText, std::chrono::milliseconds limit,
                                         std::optional<std::map<std::string, std::string>> variables = {},
                                         const std::vector<std::pair<std::string, std::string>>& shownAs = {}) const;
  MaintenanceTaskResult runLocatedTool(MaintenanceTaskKind kind, std::string_view tool,
                                       const std::vector<std::string>& arguments,
                                       const vorn::VornBilingualText& successText) const;

  std::string homeDirectory_;  // standardised
  PerformanceEnvironment environment_;
};

}  // namespace sorvik
