#pragma once
// Developer artefacts that sit at fixed places in the user's folders rather
// than inside projects: the IDE's per-project build folders, device-support
// and archive folders, the simulator cache, the Homebrew download cache and
// the caches of package managers and test tools, each group selected by a
// switch. Also the splitter that turns one "DerivedData" folder into one
// candidate per project folder inside it. Only lists and tests for
// existence; the detector measures what is found. Never fails: a place that
// does not exist adds nothing, nor does one that cannot be examined or
// listed, which is noted in the detection's unreadable places.
//
// The places are those the tools use on Linux; the IDE's folders keep their
// own layout under "~/Library/Developer" (nothing is found there on Linux).

#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/VadUdara/DevArtifactCandidates.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// Which groups of tool caches a detection adds beside what its walk finds.
struct DevArtifactCacheSelection {
  bool includeXcodeDerivedData = false;
  bool includeHomebrewCache = false;
  bool includeXcodeDeepCaches = false;
  bool includePackageManagerCaches = false;

  static DevArtifactCacheSelection none() { return {}; }
  static DevArtifactCacheSelection all() { return {true, true, true, true}; }
};

// The user's folders the tool caches are found in.
struct DevToolFolders {
  std::string home;
  std::string cacheHome;  // $XDG_CACHE_HOME, by default ~/.cache
  std::string dataHome;   // $XDG_DATA_HOME, by default ~/.local/share

  // From the environment at the moment of the call.
  static DevToolFolders current();
  // `home` with the XDG defaults below it.
  static DevToolFolders inHome(const std::string& home);
};

namespace DevToolCacheLocations {

// Which of the user's folders a cache path is relative to.
enum class Base { home, cacheHome, dataHome };

struct PackageManagerCache {
  Base base;
  std::string_view relativePath;
  std::string_view label;  // the artefact's project name
};

// The package-manager and test-tool caches, in the order they are added.
const std::vector<PackageManagerCache>& knownPackageManagerCaches();

// The absolute path of `relativePath` below `base`, standardised.
std::string resolve(const DevToolFolders& folders, Base base, std::string_view relativePath);

// Whether a walk may offer the folder at `path` (standardised) that the
// classification made an artefact of `kind`: a switch that is off leaves out
// its caches wherever they are met, so a walk of the home offers npm's
// "_cacache" or the Homebrew downloads only with their switch, nor the
// home's ".gradle" (it holds Gradle's global cache) without the package
// caches' switch. A folder left out is not entered either: what lies below
// is the cache.
bool walkOffers(DevArtifactKind kind, const std::string& path, const DevArtifactCacheSelection& selection,
                const DevToolFolders& folders);

// Adds, in this order and as far as switched on and present: the per-project
// folders of the IDE's DerivedData, the Homebrew cache, the device-support
// and archive folders and the simulator cache, the package-manager caches.
void collectSystemCaches(const DevArtifactCacheSelection& selection, const DevToolFolders& folders,
                         devartifact_detail::DevArtifactCandidates& candidates,
                         devartifact_detail::AcceptedArtifactPaths& accepted,
                         std::vector<UnreadablePlace>& unreadable);

// One `xcodeDerivedData` candidate per folder (not a link) inside
// `derivedDataPath`, named by the part of its name before the first "-".
void collectDerivedDataChildren(const std::string& derivedDataPath,
                                devartifact_detail::DevArtifactCandidates& candidates,
                                devartifact_detail::AcceptedArtifactPaths& accepted,
                                std::vector<UnreadablePlace>& unreadable);

}  // namespace DevToolCacheLocations
}  // namespace sorvik
