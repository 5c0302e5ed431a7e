#pragma once
// Where a write of one of the application's own stores (the ignore list,
// the cleanup history, the settings) may land. A store is written where its
// name leads (vorn::writtenPlace): through a link at its name to the file it
// leads to (a store kept in a dotfiles folder), through links on the way to
// its folder. Where no link leads it elsewhere, the store writes its own
// file where it was named. Where a link does, the write lands only where the
// protected-path guard lets the application act and outside every place on
// the ignore list, as a cleanup would; elsewhere it is refused
// (StoreFileError::leadsToProtectedPlace, leadsToIgnoredPlace), before
// anything is made or changed there.
//
// The application's own folders are a place of the guard that only their
// own stores touch: a store's own name in them, its folder reached through a
// link (a home or data folder that is a link), is the store's; a link at a
// store's name into them leads to another of the application's files and is
// refused. Reads the disk (the guard's tables, the ignore list); safe from
// any thread.

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace sorvik {

struct StoreDestinationRule {
  std::string homeDirectory;             // the home the guard protects
  std::filesystem::path ignoreListFile;  // the list whose places no store is written into

  // This user's home and ignore list ("ignore-list.json" in the data folder).
  static StoreDestinationRule ofThisUser();
};

namespace StoreDestination {

// Why the store named `storeName` may not be written at `destination`, where
// its name leads now; nothing when it may.
std::error_code refusal(const std::filesystem::path& storeName, const std::filesystem::path& destination,
                        const StoreDestinationRule& rule);

// The same rule as the settings file's check (vorn::VornUserDefaults::DestinationCheck).
std::function<std::error_code(const std::filesystem::path& file, const std::filesystem::path& destination)>
settingsCheck(StoreDestinationRule rule = StoreDestinationRule::ofThisUser());

// Judges every settings file of the process by settingsCheck() with this
// user's rule, as it stands at each write: called once at start.
void judgeSettingsWrites();

}  // namespace StoreDestination
}  // namespace sorvik
