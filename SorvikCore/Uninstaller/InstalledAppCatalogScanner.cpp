/*
 * Turns the candidates found by the profile's search into finished catalogue entries.
 * scanInstalledApps inspects them in a sliding window, and each inspection settles identity, last
 * use, architecture, size and running state in that order before building one entry. Inspections
 * share only the result list, which a lock guards; the candidates and the process list are just
 * read. The order inside an inspection matters, because reading a file can itself change the
 * access time that is reported as its last use.
 */
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"

#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "SorvikCore/Uninstaller/ApplicationIcon.h"
#include "SorvikCore/Uninstaller/ApplicationProcessMatch.h"
#include "SorvikCore/Uninstaller/ElfArchitectureReader.h"
#include "SorvikCore/Uninstaller/FlatpakApplication.h"
#include "SorvikCore/Uninstaller/LastUseTimes.h"
#include "SorvikCore/Uninstaller/MachOArchitectureReader.h"
#include "SorvikCore/Uninstaller/SlidingWindow.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <mutex>

namespace sorvik {
namespace {

// Chooses the reader by kind. AppImages and desktop-entry programs share the ELF reader: it is
// given the program when one is named, since the candidate's path may then be a folder, and the
// candidate's own path otherwise.
MachOInspectionResult architectureOf(const InstalledAppCatalogScanner::Candidate& candidate) {
  switch (candidate.kind) {
    case InstalledAppKind::appBundle:
      return MachOArchitectureReader::inspectAppBundle(candidate.url);
    case InstalledAppKind::flatpak:
      // The deployment's folder names it; the command may be a script.
      if (const auto application = FlatpakApplication::read(candidate.url)) {
        return {ElfArchitectureReader::architectureForMachineName(application->machine), 0};
      }
      return {AppBinaryArchitecture::unknown, 0};
    case InstalledAppKind::appImage:
    case InstalledAppKind::desktopEntry:
      break;
  }
  return ElfArchitectureReader::inspectBinary(candidate.program.empty() ? candidate.url : candidate.program);
}

}  // namespace

InstalledAppCatalogScanner::InstalledAppCatalogScanner(std::optional<std::vector<std::string>> applicationDirectories,
                                                       const std::string& userLibraryURL, int64_t maxConcurrency)
    : InstalledAppCatalogScanner(
          AppLocationProfile::macOSHome(vorn::homeDirectory().native(), std::move(applicationDirectories),
                                        userLibraryURL),
          maxConcurrency) {}

// A concurrency of 0 or below becomes 1, so the window always has room for one inspection. The
// profile is made absolute once, here, so that later scans do not depend on the current folder.
InstalledAppCatalogScanner::InstalledAppCatalogScanner(const AppLocationProfile& profile, int64_t maxConcurrency)
    : profile(profile.madeAbsolute()), maxConcurrency(maxConcurrency < 2 ? 1 : maxConcurrency) {}

InstalledAppCatalogScanner InstalledAppCatalogScanner::forThisSystem(const std::string& home, int64_t maxConcurrency) {
  return InstalledAppCatalogScanner(AppLocationProfile::forThisSystem(home), maxConcurrency);
}

std::optional<AppBundleBasics> InstalledAppCatalogScanner::readBundleBasicsStatic(const std::string& path) {
  return ApplicationIdentity::read(path).basics;
}

// Finds the last use by kind, or says that it cannot be known. The physical size is never filled
// in here, which is why inspectAppBundle measures what it gets from this method.
InstalledAppCatalogScanner::SpotlightMetadata InstalledAppCatalogScanner::readSpotlightMetadata(
    const Candidate& candidate, const vorn::CancellationToken& cancellation) {
  SpotlightMetadata metadata;
  // Without recorded access times the stored ones say nothing about use, so the date stays empty
  // and the flag tells the caller why.
  if (!LastUseTimes::recordsAccessTimes(candidate.url)) {
    metadata.accessTimesHidden = true;
    return metadata;
  }
  switch (candidate.kind) {
    case InstalledAppKind::appBundle:
      // The catalogue reads the property list itself.
      metadata.lastUsedDate = LastUseTimes::newestAccessTime(candidate.url, {"Contents/Info.plist"}, cancellation);
      break;
    case InstalledAppKind::flatpak:
      // Only what running the application reads: its shared data (icons,
      // desktop entry, metainfo) is read by menus and software centres too.
      metadata.lastUsedDate = LastUseTimes::newestAccessTime(
          vorn::appendingPathComponent(candidate.url, "current/active/files"), {"share"}, cancellation);
      break;
    case InstalledAppKind::appImage:
    case InstalledAppKind::desktopEntry:
      metadata.lastUsedDate = LastUseTimes::newestAccessTime(candidate.url, {}, cancellation);
      break;
  }
  return metadata;
}

// Builds one entry, or nothing when no identity can be found. That is decided first, so a
// candidate without an identity costs no size walk.
std::optional<InstalledAppInfo> InstalledAppCatalogScanner::inspectAppBundle(
    const Candidate& candidate, const std::vector<RunningPrograms::UserProcess>& running,
    const vorn::CancellationToken& cancellation) {
  std::optional<AppBundleBasics> identity = candidate.identity;
  // An identity given by a desktop entry is taken as it stands; only a candidate without one has
  // its own files read for it.
  if (!identity) {
    identity = ApplicationIdentity::read(candidate.url, candidate.kind).basics;
  }
  if (!identity) {
    return std::nullopt;
  }
  // Access times are taken before the executable's header is read, so
  // that this look never counts as a use where the read has to mark one.
  const SpotlightMetadata metadata = readSpotlightMetadata(candidate, cancellation);
  const MachOInspectionResult architecture = architectureOf(candidate);

  PlaceBlocks blocks;
  std::optional<UnreadablePlace> unreadable;
  std::optional<Date> fallbackDate;
  // A recorded size would spare the walk, but then there would be neither a note of unreadable
  // places nor a modification date to fall back on, as both come from the walk's summary.
  if (metadata.physicalSize && *metadata.physicalSize >= 1) {
    blocks = PlaceBlocks::ofOwnBytes(*metadata.physicalSize);
  } else {
    // What uninstalling it frees (RemovalFigure): a file of several names
    // only when all its names lie inside it, or in a Trash. What the walk
    // could not read is said, not left out silently.
    std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
    // The walk fills linkedNames, the names of files with several hard links, and they are then
    // moved into the blocks. Names in a Trash must be counted after that, on the finished blocks
    // and before the size is worked out from them.
    const DirectorySizeSummary summary =
        BulkDirectoryReader::measureSizeParallel(candidate.url, linkedNames, {}, cancellation);
    blocks = PlaceBlocks::of(summary, std::move(linkedNames));
    TrashedNames trashed;
    RemovalFigure::countNamesInTrash(blocks, trashed.count());
    unreadable = UnreadablePlaceNotes::measuredPlace(candidate.url, summary);
    fallbackDate = summary.latestModificationDate;
  }
  const bool isRunning =
      ApplicationProcessMatch(candidate.url, candidate.kind, identity->bundleIdentifier).anyRunning(running);
  // The size is passed as 0 and set by setBlocks below. Without an access time the newest
  // modification date stands in as the last use, so an entry can carry a date even where access
  // times are hidden; the flag passed along tells the two cases apart.
  InstalledAppInfo app(candidate.url, identity->name, identity->bundleIdentifier, identity->version,
                       architecture.architecture, architecture.nonNativeSliceBytes, 0,
                       metadata.lastUsedDate ? metadata.lastUsedDate : fallbackDate, isRunning,
                       candidate.isUserFolderApp, candidate.kind, metadata.accessTimesHidden,
                       ApplicationIcon::find(candidate.url, candidate.kind, candidate.desktopEntries));
  app.setBlocks(std::move(blocks));
  app.unreadable = std::move(unreadable);
  return app;
}

// Runs the search first, then inspects all candidates, and sorts only once every inspection has
// ended. Candidates without an identity are left out, so the result may be shorter than the
// search's list.
std::vector<InstalledAppInfo> InstalledAppCatalogScanner::scanInstalledApps(
    const std::vector<RunningPrograms::UserProcess>& running, const vorn::CancellationToken& cancellation) const {
  const std::vector<Candidate> candidates = findCandidates();
  std::vector<InstalledAppInfo> apps;
  if (candidates.empty()) {
    return apps;
  }
  std::mutex appsLock;
  const bool finished = uninstaller_detail::runInSlidingWindow(
      candidates.size(), maxConcurrency, cancellation, [&](size_t index) {
        std::optional<InstalledAppInfo> app = inspectAppBundle(candidates[index], running, cancellation);
        if (app) {
          // The lock covers only the append, so the slow inspections can overlap. Entries arrive
          // in the order they finish, not in search order.
          const std::lock_guard lock(appsLock);
          apps.push_back(std::move(*app));
        }
      });
  // A cancelled scan throws away what it has gathered instead of returning a list that looks
  // complete.
  if (!finished) {
    throw vorn::CancellationError{};
  }
  // Largest first, and equal sizes by name as a reader would order them. Entries equal in both
  // keep the order in which their inspections ended.
  std::stable_sort(apps.begin(), apps.end(), [](const InstalledAppInfo& left, const InstalledAppInfo& right) {
    if (left.appSizeBytes != right.appSizeBytes) {
      return left.appSizeBytes > right.appSizeBytes;
    }
    return vorn::unicode::localizedStandardLess(left.name, right.name);
  });
  return apps;
}

}  // namespace sorvik
