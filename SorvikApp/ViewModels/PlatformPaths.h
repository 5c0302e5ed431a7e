#pragma once
// Where the workspace finds the user's home folder and the files of the
// deletion road's stores. The Linux implementation follows HOME and the XDG
// folders at each call; tests point it anywhere.

#include <filesystem>
#include <string>

namespace sorvik {

class PlatformPaths {
 public:
  virtual ~PlatformPaths() = default;
  // Standardised, without a trailing slash.
  virtual std::string homeDirectory() const = 0;
  // "cleanup-history.json" and "ignore-list.json" as the deletion road
  // writes them.
  virtual std::filesystem::path cleanupHistoryFile() const = 0;
  virtual std::filesystem::path ignoreListFile() const = 0;
};

// $HOME; the stores' own default files ("$XDG_DATA_HOME/Velmora/Sorvik").
class LinuxPlatformPaths final : public PlatformPaths {
 public:
  std::string homeDirectory() const override;
  std::filesystem::path cleanupHistoryFile() const override;
  std::filesystem::path ignoreListFile() const override;
};

}  // namespace sorvik
