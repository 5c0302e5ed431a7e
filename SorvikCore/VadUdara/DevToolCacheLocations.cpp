/*
 * Turns fixed places below the user's home, cache and data folders into candidates for measuring.
 * A place is resolved to a standardised path, tested for existence and then offered to
 * `addCandidate`, which every addition here passes through. The candidate list, the accepted paths
 * and the unreadable places belong to the caller and are only added to, so one detection can share
 * them between its walk and the calls here. `walkOffers` reads the same table of package-manager
 * caches from the other side, to hold back folders a walk met while their switch is off.
 */
#include "SorvikCore/VadUdara/DevToolCacheLocations.h"

#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>

namespace sorvik {
namespace {

using devartifact_detail::AcceptedArtifactPaths;
using devartifact_detail::DevArtifactCandidates;
using DevToolCacheLocations::Base;

using UnreadablePlaceNotes::exists;

// The one gate into the list: a path that `accepted` refuses is dropped without a note. Paths must
// arrive standardised, as `resolve` and `addEachFolderInside` make them, so that one folder is not
// spelt in two ways.
void addCandidate(DevArtifactKind kind, const std::string& path, std::string projectName,
                  DevArtifactCandidates& candidates, AcceptedArtifactPaths& accepted) {
  if (accepted.accept(path)) {
    candidates.push_back({kind, path, std::move(projectName)});
  }
}

// One candidate per folder inside `folderPath` (links and files left out),
// in listing order, named by `projectName` of the entry's name.
template <typename ProjectName>
void addEachFolderInside(const std::string& folderPath, DevArtifactKind kind, const ProjectName& projectName,
                         DevArtifactCandidates& candidates, AcceptedArtifactPaths& accepted,
                         std::vector<UnreadablePlace>& unreadable) {
  for (const BulkDirectoryEntry& entry : UnreadablePlaceNotes::list(folderPath, unreadable)) {
    // The link test stands beside the directory test so that a link to a folder is left out too;
    // what it points to may lie outside `folderPath`.
    if (entry.isDirectory && !entry.isSymbolicLink) {
      addCandidate(kind, vorn::standardizedPath(entry.url), projectName(entry.name), candidates, accepted);
    }
  }
}

// Gives the first non-empty part between dashes: "MyApp-abc" gives "MyApp", "-App-x" skips the
// leading dash and gives "App", and "App" without a dash comes back whole.
std::string derivedDataProjectName(const std::string& name) {
  size_t start = 0;
  while (start < name.size()) {
    const size_t dash = name.find('-', start);
    if (dash != start) {
      return name.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
    }
    // Only reached when the character at `start` is itself a dash, so this steps over exactly one
    // and the loop must end.
    start = dash + 1;
  }
  // An empty name, or one of dashes alone such as "--", has no part to give and is kept as it is.
  return name;
}

}  // namespace

DevToolFolders DevToolFolders::current() {
  return {vorn::homeDirectory().string(), vorn::cacheHomeDirectory().string(),
          vorn::dataHomeDirectory().string()};
}

// Does not read the environment, so a cache or data folder moved by an XDG variable is not
// followed here, unlike in `current`.
DevToolFolders DevToolFolders::inHome(const std::string& home) {
  return {home, vorn::appendingPathComponent(home, ".cache"), vorn::appendingPathComponent(home, ".local/share")};
}

namespace DevToolCacheLocations {

// Built once, on the first call, and shared afterwards; the string views point at literals, so
// they stay valid. The base matters: a `home` row such as ".cache/puppeteer" stays below the home
// even when the cache folder is moved, while a `cacheHome` row moves with it. A label is no key,
// since both Composer rows carry the same one.
const std::vector<PackageManagerCache>& knownPackageManagerCaches() {
  static const std::vector<PackageManagerCache> caches{
      {Base::home, ".npm/_cacache", "npm cache"},
      {Base::dataHome, "pnpm/store", "pnpm store"},
      {Base::cacheHome, "yarn", "Yarn cache"},
      {Base::home, ".bun/install/cache", "Bun cache"},
      // Cargo's downloaded crates; the unpacked sources and the index beside
      // them are left (a build reads them), as are rustup's toolchains:
      // installed compilers, no cache.
      {Base::home, ".cargo/registry/cache", "Cargo registry cache"},
      {Base::cacheHome, "pip", "pip cache"},
      {Base::cacheHome, "uv", "uv Python cache"},
      {Base::home, "Library/Caches/CocoaPods", "CocoaPods cache"},
      {Base::cacheHome, "go-build", "Go build cache"},
      // The downloads Go keeps; the modules unpacked beside them are read
      // by builds.
      {Base::home, "go/pkg/mod/cache", "Go module cache"},
      {Base::home, ".gradle/caches", "Gradle global cache"},
      {Base::home, ".m2/repository", "Maven repository"},
      {Base::cacheHome, "ms-playwright", "Playwright browsers"},
      {Base::cacheHome, "Cypress", "Cypress binaries"},
      {Base::home, ".cache/puppeteer", "Puppeteer browsers"},
      {Base::cacheHome, "composer", "Composer global cache"},
      // Composer keeps its older home folder when one exists.
      {Base::home, ".composer/cache", "Composer global cache"},
      // No model stores (Hugging Face and the like): a downloaded model is
      // no rebuildable tool cache. The system-junk engine lists them for
      // review, and a place in two pillars would count twice in smart care.
  };
  return caches;
}

// With the folders of `inHome("/home/u")`, `dataHome` and "pnpm/store" give
// "/home/u/.local/share/pnpm/store". Standardising lets `walkOffers` compare the result with a
// walk's path as text.
std::string resolve(const DevToolFolders& folders, Base base, std::string_view relativePath) {
  const std::string& root = base == Base::home        ? folders.home
                            : base == Base::cacheHome ? folders.cacheHome
                                                      : folders.dataHome;
  return vorn::standardizedPath(vorn::appendingPathComponent(root, relativePath));
}

bool walkOffers(DevArtifactKind kind, const std::string& path, const DevArtifactCacheSelection& selection,
                const DevToolFolders& folders) {
  // Tested before the package-manager switch, which would otherwise let the Homebrew cache through
  // while its own switch is off.
  if (kind == DevArtifactKind::homebrewCache) {
    return selection.includeHomebrewCache;
  }
  if (selection.includePackageManagerCaches) {
    return true;
  }
  // Refused by kind alone, so a cache of this kind is held back even at a place the table does not
  // list.
  if (kind == DevArtifactKind::packageManagerCaches) {
    return false;
  }
  // The remaining kinds are judged by place: a folder is refused when it is a listed cache or
  // holds one. With the home "/home/u", "/home/u/.gradle" is refused because ".gradle/caches" lies
  // under it, while "/home/u/app/.gradle" passes. A folder deeper inside a cache is not matched,
  // so the rule relies on the walk not entering what was refused.
  return std::none_of(knownPackageManagerCaches().begin(), knownPackageManagerCaches().end(),
                      [&](const PackageManagerCache& cache) {
                        const std::string place = resolve(folders, cache.base, cache.relativePath);
                        return place == path || vorn::pathLiesUnder(place, path);
                      });
}

void collectSystemCaches(const DevArtifactCacheSelection& selection, const DevToolFolders& folders,
                         DevArtifactCandidates& candidates, AcceptedArtifactPaths& accepted,
                         std::vector<UnreadablePlace>& unreadable) {
  // DerivedData itself never becomes a candidate here, only the folders inside it, so that one
  // project's build can go without the others. Files lying directly in it belong to no candidate.
  if (selection.includeXcodeDerivedData) {
    const std::string derivedData = resolve(folders, Base::home, "Library/Developer/Xcode/DerivedData");
    if (exists(derivedData, unreadable)) {
      collectDerivedDataChildren(derivedData, candidates, accepted, unreadable);
    }
  }
  if (selection.includeHomebrewCache) {
    const std::string homebrew = resolve(folders, Base::cacheHome, "Homebrew");
    if (exists(homebrew, unreadable)) {
      addCandidate(DevArtifactKind::homebrewCache, homebrew, "Homebrew", candidates, accepted);
    }
  }
  if (selection.includeXcodeDeepCaches) {
    // Keeps the whole folder name: "a-b" stays "a-b" here, where `derivedDataProjectName` would
    // cut it to "a".
    const auto ownName = [](const std::string& name) { return name; };
    const std::string deviceSupport = resolve(folders, Base::home, "Library/Developer/Xcode/iOS DeviceSupport");
    if (exists(deviceSupport, unreadable)) {
      addEachFolderInside(deviceSupport, DevArtifactKind::xcodeDeviceSupport, ownName, candidates, accepted,
                          unreadable);
    }
    const std::string archives = resolve(folders, Base::home, "Library/Developer/Xcode/Archives");
    if (exists(archives, unreadable)) {
      addEachFolderInside(archives, DevArtifactKind::xcodeArchives, ownName, candidates, accepted, unreadable);
    }
    // Offered as one candidate, unlike the two folders above, which are split into one per folder
    // inside.
    const std::string simulator = resolve(folders, Base::home, "Library/Developer/CoreSimulator/Caches");
    if (exists(simulator, unreadable)) {
      addCandidate(DevArtifactKind::xcodeSimulatorCaches, simulator, "CoreSimulator Caches", candidates, accepted);
    }
  }
  if (selection.includePackageManagerCaches) {
    // Table order is the order of the candidates. When both Composer folders exist, two candidates
    // share a project name and differ only by path.
    for (const PackageManagerCache& cache : knownPackageManagerCaches()) {
      const std::string path = resolve(folders, cache.base, cache.relativePath);
      if (exists(path, unreadable)) {
        addCandidate(DevArtifactKind::packageManagerCaches, path, std::string(cache.label), candidates, accepted);
      }
    }
  }
}

// Does not test that the folder exists; `collectSystemCaches` does so before calling.
void collectDerivedDataChildren(const std::string& derivedDataPath, DevArtifactCandidates& candidates,
                                AcceptedArtifactPaths& accepted, std::vector<UnreadablePlace>& unreadable) {
  addEachFolderInside(derivedDataPath, DevArtifactKind::xcodeDerivedData, derivedDataProjectName, candidates,
                      accepted, unreadable);
}

}  // namespace DevToolCacheLocations
}  // namespace sorvik
