#pragma once
// Which folders the duplicate walks never enter and which file names never
// become candidates. Names are compared exactly, case-sensitively, as bytes.
// The name sets are built once, on first use, and are safe to read from any
// thread.

#include <string>
#include <string_view>
#include <unordered_set>

namespace sorvik {

struct DuplicateFolderRules {
  bool skipGitDirectories = false;
  bool skipAppBundles = false;
  bool skipBuildArtifacts = false;

  // True when a folder with this name is not walked: version-control folders,
  // bundles and packages, build-artefact folders, as far as each rule is on.
  bool excludesFolder(std::string_view name) const;

  // The 17 build and dependency folder names ("node_modules", "target", ...).
  static const std::unordered_set<std::string_view>& buildArtifactDirectoryNames();
  // File names that are counted but never candidates (".DS_Store", ...).
  static const std::unordered_set<std::string_view>& ignoredJunkFilenames();
};

}  // namespace sorvik
