#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"

#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "SorvikCore/Uninstaller/ApplicationIcon.h"
#include "SorvikCore/Uninstaller/ApplicationIdentity.h"
#include "SorvikCore/Uninstaller/ApplicationOwners.h"
#include "SorvikCore/Uninstaller/DesktopEntryPrograms.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <set>

namespace sorvik {
namespace {

std::string withoutSpaces(std::string_view text) {
  std::string condensed;
  for (const char character : text) {
    if (character != ' ') {
      condensed.push_back(character);
    }
  }
  return condensed;
}

}  // namespace

AppLeftoverScanner::AppLeftoverScanner(std::string library)
    : profile(AppLocationProfile::macOSHome(vorn::homeDirectory().native(), std::nullopt, std::move(library))) {}

AppLeftoverScanner::AppLeftoverScanner(const AppLocationProfile& profile) : profile(profile.madeAbsolute()) {}

AppLeftoverScanner AppLeftoverScanner::forThisSystem(const std::string& home) {
  return AppLeftoverScanner(AppLocationProfile::forThisSystem(home));
}

bool AppLeftoverScanner::matchesApp(std::string_view entryName, const AppLeftoverFolder& folder,
                                    std::string_view bundleIdentifier, std::string_view appName) {
  const std::string name = ApplicationIdentity::leftoverEntryKey(entryName);
  const std::string identifier = vorn::unicode::lowercased(bundleIdentifier);
  const std::string application = vorn::unicode::lowercased(appName);
  if (ApplicationIdentity::identifierNamesEntry(identifier, name)) {
    return true;
  }
  // A group container named after a team prefix and the identifier.
  if (folder.category == AppLeftoverCategory::groupContainers &&
      ApplicationIdentity::isReverseDomainIdentifier(identifier) &&
      (name == "group." + identifier || name.ends_with("." + identifier))) {
    return true;
  }
  if (!folder.matchesByName || vorn::unicode::graphemeCount(application) < 3) {
    return false;
  }
  if (name == application) {
    return true;
  }
  const std::string condensed = withoutSpaces(application);
  return vorn::unicode::graphemeCount(condensed) >= 4 && name == condensed;
}

AppBundleReport AppLeftoverScanner::scanLeftovers(const std::string& bundleURL,
                                                  const vorn::CancellationToken& cancellation) const {
  using Error = AppLeftoverScannerError;
  const std::string bundle = absoluteFolderPath(bundleURL);
  ApplicationIdentity::Reading reading = ApplicationIdentity::read(bundle);
  // A program that a desktop entry starts is known by that entry, which
  // goes with it; an AppImage may have one too.
  std::vector<std::string> desktopEntries;
  // The paths that stand for this application: its own, its program's and
  // its entries'.
  std::set<std::string> ownPaths{bundle};
  if (reading.problem != ApplicationIdentity::Problem::none || reading.kind == InstalledAppKind::appImage) {
    std::optional<AppBundleBasics> entryIdentity;
    for (DesktopEntryProgram& program : DesktopEntryPrograms::find(profile)) {
      if (program.applicationPath == bundle || program.program == bundle) {
        if (!entryIdentity) {
          entryIdentity = std::move(program.identity);
        }
        ownPaths.insert({program.applicationPath, program.program, program.entryPath});
        desktopEntries.push_back(std::move(program.entryPath));
      }
    }
    if (reading.problem != ApplicationIdentity::Problem::none && entryIdentity) {
      reading.problem = ApplicationIdentity::Problem::none;
      reading.basics = std::move(entryIdentity);
    }
  }
  switch (reading.problem) {
    case ApplicationIdentity::Problem::none:
      break;
    case ApplicationIdentity::Problem::notAnApplication:
      throw Error(Error::Kind::invalidAppBundle, bundle);
    case ApplicationIdentity::Problem::unreadableMetadata:
      throw Error(Error::Kind::missingInfoPlist, bundle);
    case ApplicationIdentity::Problem::missingIdentifier:
      throw Error(Error::Kind::missingBundleIdentifier, bundle);
  }
  const AppBundleBasics& basics = *reading.basics;

  AppBundleReport report;
  report.appURL = bundle;
  report.appName = basics.name;
  report.bundleIdentifier = basics.bundleIdentifier;
  report.icon = ApplicationIcon::find(bundle, reading.kind.value_or(InstalledAppKind::desktopEntry), desktopEntries);
  // Each place's files of several names, settled once all are measured.
  struct Measured {
    DirectorySizeSummary summary;
    std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
  };
  std::vector<UnreadablePlace>& unreadable = report.unreadablePlaces;
  const auto measure = [&](const std::string& path) {
    Measured measured;
    measured.summary = BulkDirectoryReader::measureSize(path, measured.linkedNames, cancellation);
    if (cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    // Measured in part, it counts short: the report says so.
    if (std::optional<UnreadablePlace> place = UnreadablePlaceNotes::measuredPlace(path, measured.summary)) {
      unreadable.push_back(std::move(*place));
    }
    return measured;
  };
  const Measured own = measure(bundle);
  std::vector<Measured> leftovers;  // beside report.leftovers

  std::set<std::string> taken;
  const auto take = [&](std::string url, AppLeftoverCategory category, std::optional<Date> listedDate,
                        std::optional<LeftoverSharing> sharedWith) {
    if (!taken.insert(url).second || !SIPProtectedPathGuard::validate(url, profile.homeDirectory).isAllowed()) {
      return;
    }
    // A program unpacked into a data folder is named as its data would be:
    // the application itself, or a place holding it or lying inside it, is
    // no leftover (a reset keeps the application).
    if (vorn::pathLiesUnder(url, bundle) || vorn::pathLiesUnder(bundle, url)) {
      return;
    }
    Measured measured = measure(url);
    AppLeftoverItem& item = report.leftovers.emplace_back(
        std::move(url), category, 0, listedDate ? listedDate : measured.summary.latestModificationDate);
    item.sharedWith = std::move(sharedWith);
    leftovers.push_back(std::move(measured));
  };

  struct Match {
    const AppLeftoverFolder* folder;
    BulkDirectoryEntry entry;
  };
  std::vector<Match> matches;
  for (const AppLeftoverFolder& folder : profile.leftoverFolders) {
    if (cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    if (!UnreadablePlaceNotes::exists(folder.path, unreadable)) {
      continue;
    }
    for (BulkDirectoryEntry& entry : UnreadablePlaceNotes::list(folder.path, unreadable)) {
      if (matchesApp(entry.name, folder, basics.bundleIdentifier, basics.name)) {
        matches.push_back({&folder, std::move(entry)});
      }
    }
  }
  if (!matches.empty()) {
    // A Flatpak's own installation exports its desktop entries, named after
    // its identifier.
    const std::string exports =
        reading.kind == InstalledAppKind::flatpak
            ? vorn::appendingPathComponent(vorn::deletingLastPathComponent(vorn::deletingLastPathComponent(bundle)),
                                           "exports")
            : std::string();
    const auto isThisApplication = [&](const KnownApplication& known) {
      return ownPaths.contains(known.path) ||
             (!exports.empty() && vorn::pathLiesUnder(known.path, exports) &&
              ApplicationIdentity::identifierNamesEntry(basics.bundleIdentifier, known.identifier));
    };
    const std::string identifier = vorn::unicode::lowercased(basics.bundleIdentifier);
    const ApplicationOwners owners = ApplicationOwners::gather(profile);
    for (Match& match : matches) {
      if (cancellation.isCancelled()) {
        throw vorn::CancellationError{};
      }
      const std::string key = ApplicationIdentity::leftoverEntryKey(match.entry.name);
      std::optional<LeftoverSharing> sharedWith;
      bool anothersOwn = false;
      for (const KnownApplication& other : owners.applications()) {
        if (other.programGone || isThisApplication(other) ||
            !matchesApp(match.entry.name, *match.folder, other.identifier, other.name)) {
          continue;
        }
        // Named exactly after another application: that one's place.
        const std::string otherIdentifier = vorn::unicode::lowercased(other.identifier);
        if (key == otherIdentifier && otherIdentifier != identifier) {
          anothersOwn = true;
          break;
        }
        if (!sharedWith) {
          sharedWith = LeftoverSharing{LeftoverSharing::Owner::application,
                                       other.name.empty() ? other.identifier : other.name};
        }
      }
      if (anothersOwn) {
        continue;
      }
      if (!sharedWith) {
        if (std::optional<std::string> package = owners.packageUsing(match.entry.name)) {
          sharedWith = LeftoverSharing{LeftoverSharing::Owner::package, std::move(*package)};
        }
      }
      take(vorn::standardizedPath(match.entry.url), match.folder->category, match.entry.modificationDate,
           std::move(sharedWith));
    }
  }
  // The entries lie in the data folder, whose other leftovers are the
  // application's support data.
  for (const std::string& entry : desktopEntries) {
    if (cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    const size_t listed = report.leftovers.size();
    take(entry, AppLeftoverCategory::applicationSupport, std::nullopt, std::nullopt);
    if (report.leftovers.size() > listed) {
      report.desktopEntryIDs.push_back(report.leftovers.back().id);
    }
  }
  // Each place offers what removing it frees, the leftovers in the order
  // found and the application last, as an uninstall takes them all: a file
  // of several names counts once, with the place that holds its last name,
  // and not at all while a name of it lies elsewhere. A file the
  // application shares with a leftover counts with the application, which a
  // reset keeps.
  LinkedFileRelease linkedFiles;
  for (size_t index = 0; index < leftovers.size(); ++index) {
    report.leftovers[index].sizeBytes = linkedFiles.release(leftovers[index].summary, leftovers[index].linkedNames);
  }
  report.appSizeBytes = linkedFiles.release(own.summary, own.linkedNames);
  std::stable_sort(report.leftovers.begin(), report.leftovers.end(),
                   [](const AppLeftoverItem& left, const AppLeftoverItem& right) {
                     if (left.sizeBytes != right.sizeBytes) {
                       return left.sizeBytes > right.sizeBytes;
                     }
                     return left.id < right.id;
                   });
  UnreadablePlaceNotes::sortAndMerge(unreadable);
  return report;
}

}  // namespace sorvik
