#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"

#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace sorvik::UnreadablePlaceNotes {
namespace {

// What a location that opened but did not give all it holds is told by.
std::string partlyReadRemark(int64_t skipped) {
  if (skipped <= 0) {
    return vorn::vornText("Part of what it holds could not be read", "İçindekilerin bir kısmı okunamadı");
  }
  const std::string count = std::to_string(skipped);
  return vorn::vornText("Part of what it holds could not be read (" + count + " " +
                            vorn::englishNoun(skipped, "entry", "entries") + ")",
                        "İçindekilerin bir kısmı okunamadı (" + count + " öğe)");
}

// Why the location cannot be read, or, when it can, nothing; `gone` is set
// when there is nothing there any more.
std::optional<std::string> probe(const std::string& path, bool& gone) {
  gone = false;
  const DirectorySystemCalls& calls = DirectorySystemCalls::current();
  struct stat info {};
  if (calls.statPath(path.c_str(), info) != 0) {
    const int error = errno;
    gone = error == ENOENT || error == ENOTDIR;
    return gone ? std::nullopt : std::optional<std::string>(errorText(error));
  }
  if (!S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  const int directory = calls.openDirectory(AT_FDCWD, path.c_str());
  if (directory < 0) {
    const int error = errno;
    gone = isGoneOrReplaced(error);
    return gone ? std::nullopt : std::optional<std::string>(errorText(error));
  }
  calls.closeDescriptor(directory);
  return std::nullopt;
}

}  // namespace

std::string errorText(int error) { return std::generic_category().message(error); }

bool isGoneOrReplaced(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENXIO;
}

std::optional<std::string> reasonFor(const std::string& path) {
  bool gone = false;
  return probe(path, gone);
}

std::optional<UnreadablePlace> placeFor(const std::string& path, int64_t skipped) {
  bool gone = false;
  if (std::optional<std::string> reason = probe(path, gone)) {
    return UnreadablePlace{path, std::move(*reason)};
  }
  if (gone) {
    return std::nullopt;
  }
  return UnreadablePlace{path, partlyReadRemark(skipped)};
}

bool exists(const std::string& path, std::vector<UnreadablePlace>& places) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    return true;
  }
  const int error = errno;
  if (error != ENOENT && error != ENOTDIR) {
    places.push_back({path, errorText(error)});
  }
  return false;
}

std::vector<BulkDirectoryEntry> list(const std::string& folder, std::vector<UnreadablePlace>& places,
                                     std::optional<dev_t> expectedDeviceID) {
  int64_t skipped = 0;
  std::vector<BulkDirectoryEntry> entries = BulkDirectoryReader::readEntries(folder, expectedDeviceID, skipped);
  noteSkipped(folder, skipped, places);
  return entries;
}

void noteSkipped(const std::string& path, int64_t skipped, std::vector<UnreadablePlace>& places) {
  if (skipped <= 0) {
    return;
  }
  if (std::optional<UnreadablePlace> place = placeFor(path, skipped)) {
    places.push_back(std::move(*place));
  }
}

std::optional<UnreadablePlace> measuredPlace(const std::string& path, const DirectorySizeSummary& summary) {
  if (summary.skippedEntries > 0) {
    return placeFor(path, summary.skippedEntries);
  }
  // A walk that could not even examine the location has no date at all:
  // the location is gone, which is no news, or unreadable.
  if (!summary.latestModificationDate) {
    if (std::optional<std::string> reason = reasonFor(path)) {
      return UnreadablePlace{path, std::move(*reason)};
    }
  }
  return std::nullopt;
}

namespace {

void collectInside(const std::string& folder, dev_t device, int depth, size_t limit,
                   const vorn::CancellationToken& cancellation, std::vector<UnreadablePlace>& places) {
  if (places.size() >= limit || cancellation.isCancelled()) {
    return;
  }
  bool gone = false;
  if (std::optional<std::string> reason = probe(folder, gone)) {
    places.push_back({folder, std::move(*reason)});
    return;
  }
  if (gone || depth > 64) {
    return;
  }
  int64_t skipped = 0;
  const std::vector<BulkDirectoryEntry> entries = BulkDirectoryReader::readEntries(folder, device, skipped);
  // The folder's own listing (not a folder below it) broke off or held
  // entries that could not be examined.
  if (skipped > 0) {
    places.push_back({folder, partlyReadRemark(skipped)});
  }
  for (const BulkDirectoryEntry& entry : entries) {
    if (entry.isDirectory && !entry.isSymbolicLink && !entry.isMountPointOrFirmlink) {
      collectInside(entry.url, device, depth + 1, limit, cancellation, places);
    }
  }
}

}  // namespace

std::vector<UnreadablePlace> placesInside(const std::string& path, size_t limit,
                                          const vorn::CancellationToken& cancellation) {
  std::vector<UnreadablePlace> places;
  struct stat info {};
  if (DirectorySystemCalls::current().statPath(path.c_str(), info) != 0) {
    if (std::optional<std::string> reason = reasonFor(path)) {
      places.push_back({path, std::move(*reason)});
    }
    return places;
  }
  if (!S_ISDIR(info.st_mode)) {
    return places;
  }
  collectInside(path, info.st_dev, 0, limit, cancellation, places);
  return places;
}

void noteUnreadFile(const std::string& path, const std::error_code& error, std::vector<UnreadablePlace>& places) {
  if (!error || error.category() != std::generic_category()) {
    return;
  }
  switch (error.value()) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ENOTSUP:
    case EFBIG:
      return;
    default:
      places.push_back({path, error.message()});
  }
}

std::optional<UnreadablePlace> unopenableFile(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file >= 0) {
    ::close(file);
    return std::nullopt;
  }
  const int error = errno;
  if (isGoneOrReplaced(error)) {
    return std::nullopt;
  }
  return UnreadablePlace{path, errorText(error)};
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

}  // namespace sorvik::UnreadablePlaceNotes
