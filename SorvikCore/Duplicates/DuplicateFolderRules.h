#pragma once
// Which folders the duplicate walks never enter and which file names never
// become candidates. Names are compared exactly, case-sensitively, as bytes.
// The name sets are built once, on first use, and are safe to read from any
// thread. A Trash is never entered, whatever the switches say: what lies in
// it was removed already, and is no copy of what is still in use.

#include "SorvikCore/Platform/FreedesktopTrash.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace sorvik {

struct DuplicateFolderRules {
  bool skipGitDirectories = false;
  bool skipAppBundles = false;
  bool skipBuildArtifacts = false;
  TrashFolderRule trashFolders = TrashFolderRule();

  // True when a folder with this name is not walked: version-control folders,
  // bundles and packages, build-artefact folders, as far as each rule is on.
  bool excludesFolder(std::string_view name) const;
  // The same for the folder named `name` at `path` (standardised), a Trash
  // (TrashFolderRule) included.
  bool excludesFolder(std::string_view name, std::string_view path) const {
    return excludesFolder(name) || trashFolders.isTrash(path);
  }

  // The 17 build and dependency folder names ("node_modules", "target", ...).
  static const std::unordered_set<std::string_view>& buildArtifactDirectoryNames();
  // File names that are counted but never candidates (".DS_Store", ...).
  static const std::unordered_set<std::string_view>& ignoredJunkFilenames();
};

}  // namespace sorvik
