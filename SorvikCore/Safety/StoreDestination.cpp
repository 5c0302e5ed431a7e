/*
 * Judges whether a write may land at a given destination, answering with an empty error code for
 * yes and a StoreFileError for no. The tests run in a fixed order: an unredirected path passes at
 * once, then the application's own folders are let through, then the guard and last the ignore
 * list may refuse. The settings checks wrap this same judgement in a callback, and no state is
 * kept between calls.
 */
#include "SorvikCore/Safety/StoreDestination.h"

#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Safety/IgnoredPlaces.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Safety/StoreFileError.h"
#include "VornKit/Platform/VornUserDefaults.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <sys/stat.h>

#include <algorithm>

namespace sorvik {
namespace {

// Whether the write lands at the store's own name (no link at its name
// followed), wherever the links on the way put its folder.
bool landsAtItsOwnName(const std::filesystem::path& storeName, const std::filesystem::path& destination) {
  // A link to a file of another name shows here, without touching the disk.
  if (destination.filename() != storeName.filename()) {
    return false;
  }
  struct stat entry {};
  struct stat target {};
  // Equal file names do not rule out a link: a.json may lead to /other/a.json, which passes the
  // comparison above and is caught here. A link that dangles or leads to a folder does not count
  // as one to a file.
  const bool linkToAFile = ::lstat(storeName.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) &&
                           ::stat(storeName.c_str(), &target) == 0 && S_ISREG(target.st_mode);
  return !linkToAFile;
}

bool liesInTheApplicationsOwnFolders(const std::string& destination,
                                     const SIPProtectedPathGuard::PreparedGuard& guard) {
  return std::any_of(guard.ownSubtrees.begin(), guard.ownSubtrees.end(),
                     [&](const std::string& own) { return vorn::pathLiesUnder(destination, own); });
}

}  // namespace

StoreDestinationRule StoreDestinationRule::ofThisUser() {
  return {vorn::homeDirectory().native(), IgnoreListStore::defaultFileURL()};
}

std::error_code StoreDestination::refusal(const std::filesystem::path& storeName,
                                          const std::filesystem::path& destination,
                                          const StoreDestinationRule& rule) {
  if (destination.native() == vorn::absolutePath(storeName.native(), vorn::LeadingTilde::plainName)) {
    return {};  // no link on the way: the store's own file, where it was named
  }
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(rule.homeDirectory);
  // Must come before the guard's verdict, which would otherwise decide for the own folders too.
  // Both halves are needed: lying in those folders is not enough when a link at the store's name
  // chose the file.
  if (landsAtItsOwnName(storeName, destination) && liesInTheApplicationsOwnFolders(destination.native(), guard)) {
    return {};
  }
  if (!SIPProtectedPathGuard::validate(destination.native(), guard).isAllowed()) {
    return make_error_code(StoreFileError::leadsToProtectedPlace);
  }
  // The list is consulted anew on each call that gets this far, so a destination both protected
  // and ignored reports the protected place.
  if (IgnoredPlaces(rule.ignoreListFile).isIgnored(destination.native())) {
    return make_error_code(StoreFileError::leadsToIgnoredPlace);
  }
  return {};
}

vorn::VornUserDefaults::DestinationCheck StoreDestination::settingsCheck(StoreDestinationRule rule) {
  // The callback owns its copy of the rule, so the home and the list's path stay as they were when
  // it was made.
  return [rule = std::move(rule)](const std::filesystem::path& file, const std::filesystem::path& destination) {
    return refusal(file, destination, rule);
  };
}

void StoreDestination::judgeSettingsWrites() {
  vorn::VornUserDefaults::setDestinationCheck(
      [](const std::filesystem::path& file, const std::filesystem::path& destination) {
        return refusal(file, destination, StoreDestinationRule::ofThisUser());
      });
}

}  // namespace sorvik
