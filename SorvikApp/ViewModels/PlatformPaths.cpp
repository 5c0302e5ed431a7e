/*
 * Works out each path afresh, with nothing cached here: the home folder is standardised on the way
 * out, while the two store files are the stores' own defaults.
 */
#include "SorvikApp/ViewModels/PlatformPaths.h"

#include "SorvikCore/Safety/CleanupHistoryStore.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/PathText.h"

namespace sorvik {

std::string LinuxPlatformPaths::homeDirectory() const {
  return vorn::standardizedPath(vorn::homeDirectory().native());
}

std::filesystem::path LinuxPlatformPaths::cleanupHistoryFile() const { return CleanupHistoryStore::defaultFileURL(); }

std::filesystem::path LinuxPlatformPaths::ignoreListFile() const { return IgnoreListStore::defaultFileURL(); }

}  // namespace sorvik
