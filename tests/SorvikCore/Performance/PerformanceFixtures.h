#pragma once
// Fixtures of the performance tests: stand-ins for system tools (shell
// scripts in a folder of the test's own, found only there, each logging its
// arguments), and a PerformanceEnvironment in which nothing reaches the
// real machine: no real tool, no real Trash, no real memory figures.

#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <filesystem>
#include <string>

namespace sorvik::testing {

class FakeTools {
 public:
  // A tool that logs "<name> <arguments>" and then runs `body` (sh).
  void write(const std::string& name, const std::string& body) const {
    const std::string script = "#!/bin/sh\necho \"" + name + " $*\" >> '" + (folder_ / "calls.log").string() +
                               "'\n" + body + "\n";
    const std::filesystem::path path = folder_.writeFile("bin/" + name, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  std::filesystem::path path(const std::string& name) const { return folder_ / "bin" / name; }
  // Every call in order, one line each; empty when nothing ran.
  std::string calls() const {
    const std::string log = contentsOf(folder_ / "calls.log");
    return log == "<missing>" ? "" : log;
  }

  // Looks in the tools' own folder only, as a PATH holding nothing else.
  auto locator() const {
    return [bin = folder_ / "bin"](std::string_view name) -> std::optional<std::filesystem::path> {
      const std::filesystem::path candidate = bin / std::string(name);
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error)) {
        return candidate;
      }
      return std::nullopt;
    };
  }

 private:
  TemporaryFolder folder_;
};

// An environment for a home inside `root`, with no startup folders, fixed
// memory figures, no snapshots and a Trash that holds nothing.
inline PerformanceEnvironment fakeEnvironment(const TemporaryFolder& root, const FakeTools& tools) {
  PerformanceEnvironment environment;
  environment.locateTool = tools.locator();
  // The verdict names the program it was asked about.
  environment.inspectSignature = [](const std::string& path) { return CodeSignatureStatus::adHocSigned(path); };
  environment.sampleMemory = [] {
    return MemoryTelemetrySnapshot(16'000'000'000, 4'000'000'000, 0, 0, 0, 12'000'000'000, 0, 0,
                                   MemoryPressureLevel::nominal, vorn::dateFromTimeInterval(1'700'000'000));
  };
  environment.listSnapshots = [] { return std::vector<APFSSnapshotItem>{}; };
  environment.emptyTrash = [] { return CleanupOutcome{}; };
  environment.packageConffiles = [] { return std::set<std::string>{}; };
  environment.dataHome = (root / "home/.local/share").string();
  environment.cacheHome = (root / "home/.cache").string();
  environment.ignoreListFile = (root / "ignore-list.json").string();
  environment.memorySibling = absentMemoryOffloadSibling();
  environment.userID = 1000;
  environment.toolTimeLimit = std::chrono::seconds(60);
  environment.queryTimeLimit = std::chrono::seconds(60);
  return environment;
}

}  // namespace sorvik::testing
