#include "SorvikCore/SystemJunk/UnreadableJunkPlaces.h"

#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornText.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace sorvik::UnreadableJunkPlaces {

std::string errorText(int error) { return std::generic_category().message(error); }

std::optional<std::string> reasonFor(const std::string& path) {
  const DirectorySystemCalls& calls = DirectorySystemCalls::current();
  struct stat info {};
  if (calls.statPath(path.c_str(), info) != 0) {
    const int error = errno;
    if (error == ENOENT) {
      return std::nullopt;
    }
    return errorText(error);
  }
  if (!S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  const int directory = calls.openDirectory(AT_FDCWD, path.c_str());
  if (directory < 0) {
    const int error = errno;
    return error == ENOENT ? std::nullopt : std::optional<std::string>(errorText(error));
  }
  calls.closeDescriptor(directory);
  return std::nullopt;
}

UnreadablePlace placeFor(const std::string& path, int64_t skipped) {
  if (std::optional<std::string> reason = reasonFor(path)) {
    return {path, std::move(*reason)};
  }
  const int64_t entries = std::max<int64_t>(skipped, 1);
  const std::string count = std::to_string(entries);
  return {path, vorn::vornText("Part of what it holds could not be read (" + count + " " +
                                   vorn::englishNoun(entries, "entry", "entries") + ")",
                               "İçindekilerin bir kısmı okunamadı (" + count + " öğe)")};
}

void sortAndMerge(std::vector<UnreadablePlace>& places) {
  std::stable_sort(places.begin(), places.end(),
                   [](const UnreadablePlace& left, const UnreadablePlace& right) { return left.path < right.path; });
  places.erase(std::unique(places.begin(), places.end(),
                           [](const UnreadablePlace& left, const UnreadablePlace& right) {
                             return left.path == right.path;
                           }),
               places.end());
}

}  // namespace sorvik::UnreadableJunkPlaces
