/*
 * Works out where the suite keeps its files, from the environment and the XDG base folders, afresh
 * at each call. Most kinds are built by asking ownFolderPath for a suite folder and appending a
 * name, so a change to a suite folder moves what lies under it. Asking for a path creates nothing;
 * openPrivateFolder is what makes a folder, and it checks the one it opened before handing it out.
 */
#include "VornKit/Platform/ApplicationFolders.h"

#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/Utilities/FolderOwner.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace vorn {
namespace {

// The suite's name, the folder every own place lies in.
constexpr const char* suiteFolderName = "Velmora";

std::filesystem::path runtimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  // A relative value or a folder that does not exist is passed over; with the error code, a failed
  // check reads as false instead of throwing.
  if (runtime != nullptr && runtime[0] == '/' && std::filesystem::is_directory(runtime, error)) {
    return std::filesystem::path(runtime) / suiteFolderName;
  }
  // This kind leads to the cache folder and never back here, which is what ends the recursion.
  return ownFolderPath(OwnFolder::runtimeWithoutSession);
}

}  // namespace

std::filesystem::path ownFolderPath(OwnFolder folder, std::string_view applicationName) {
  // The parameter hides the function of the same name, hence the qualified call.
  const std::string application = applicationName.empty() ? vorn::applicationName() : std::string(applicationName);
  switch (folder) {
    case OwnFolder::suiteData:
      return dataHomeDirectory() / suiteFolderName;
    case OwnFolder::suiteConfiguration:
      return configHomeDirectory() / suiteFolderName;
    case OwnFolder::suiteCache:
      return cacheHomeDirectory() / suiteFolderName;
    case OwnFolder::applicationData:
      return ownFolderPath(OwnFolder::suiteData) / application;
    case OwnFolder::applicationConfiguration:
      return ownFolderPath(OwnFolder::suiteConfiguration) / application;
    case OwnFolder::localizations:
      return ownFolderPath(OwnFolder::suiteData) / "Localizations";
    case OwnFolder::suiteTelemetry:
      return ownFolderPath(OwnFolder::suiteData) / "SuiteTelemetry";
    case OwnFolder::aiModels:
      return ownFolderPath(OwnFolder::suiteData) / "AI";
    case OwnFolder::accountFile:
      // A chosen folder holds the file directly, with no suite folder between: "/srv/a" gives
      // "/srv/a/account.json".
      return chosenAccountFolder().value_or(ownFolderPath(OwnFolder::suiteData)) / accountFileName;
    case OwnFolder::earlierAccountFolder:
      return ownFolderPath(OwnFolder::suiteData) / "Account";
    case OwnFolder::olderSiblingAccountFile:
      return dataHomeDirectory() / "com.brannick.brannick" / accountFileName;
    case OwnFolder::runtime:
      return runtimeFolder();
    case OwnFolder::runtimeWithoutSession:
      return ownFolderPath(OwnFolder::suiteCache) / "instances";
  }
  return {};
}

bool ownsContents(OwnFolder folder) {
  // A kind added to the enumeration counts as owning its contents unless it is excluded here.
  return folder != OwnFolder::suiteData && folder != OwnFolder::suiteConfiguration &&
         folder != OwnFolder::suiteCache;
}

std::optional<std::filesystem::path> chosenAccountFolder() {
  const char* chosen = std::getenv("VELMORA_ACCOUNT_DIR");
  if (chosen == nullptr) {
    chosen = std::getenv("BRANNICK_ACCOUNT_DIR");
  }
  // Trimming serves the blank test only; the path keeps its spaces.
  if (chosen != nullptr && !unicode::trimmingWhitespace(chosen).empty()) {
    return std::filesystem::path(chosen);
  }
  return std::nullopt;
}

UniqueDescriptor openPrivateFolder(const std::filesystem::path& folder, std::error_code& error) {
  error.clear();
  // The folders above it, made by root among a user's files, are the
  // user's (createFolders); the private folder itself is the process's own.
  createFolders(folder.parent_path(), error);
  error.clear();  // what cannot be made shows when the folder is
  // A folder already there is no failure here: its owner and mode are judged below, and it is
  // never changed to fit.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = {errno, std::generic_category()};
    return UniqueDescriptor();
  }
  // Opened first and checked through the descriptor, so that the checks speak of the very folder
  // the caller gets, even if the name is given to another meanwhile.
  UniqueDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (opened.get() < 0) {
    error = {errno, std::generic_category()};
    return opened;
  }
  struct stat status {};
  // Any bit for group or others refuses the folder: 0750 & 0077 leaves 0050, while 0700 leaves 0.
  if (::fstat(opened.get(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
      (status.st_mode & 0077) != 0) {
    error = std::make_error_code(std::errc::operation_not_permitted);
    return UniqueDescriptor();
  }
  return opened;
}

}  // namespace vorn
