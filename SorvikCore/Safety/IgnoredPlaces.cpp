/*
 * Answers whether an item is ignored by two tests: its path text against a matcher, then the
 * device and inode of the item and its folders against those of the listed members. Both
 * constructors and refresh() feed take(), which rebuilds the two sets together so they describe
 * the same list. Calls to refresh() between tests pick up file changes; the tests themselves never
 * reread the list.
 */
#include "SorvikCore/Safety/IgnoredPlaces.h"

#include "VornKit/Utilities/PathText.h"

#include <sys/stat.h>

#include <algorithm>

namespace sorvik {

IgnoredPlaces::IgnoredPlaces(std::filesystem::path listFile) : file_(std::move(listFile)) {
  signature_ = signatureOf(*file_);
  const IgnoreListStore::Contents contents = IgnoreListStore(*file_).load();
  unreadable_ = contents.unreadable;
  take(IgnoreListStore::pathSet(contents.entries));
}

IgnoredPlaces::IgnoredPlaces(const std::set<std::string>& ignoredPaths) { take(ignoredPaths); }

// Any failed stat gives the default signature, so a file that appears or vanishes later compares
// as changed through `exists`.
IgnoredPlaces::FileSignature IgnoredPlaces::signatureOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    return {};
  }
  // Times join into one count of nanoseconds: 2 s and 5 ns become 2000000005.
  return {true,
          info.st_dev,
          info.st_ino,
          info.st_size,
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
          static_cast<int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

void IgnoredPlaces::refresh() {
  if (!file_) {
    return;
  }
  // Looked at before the reading: a change made during it shows at the next
  // look, and the list is read once more then.
  FileSignature now = signatureOf(*file_);
  if (now == signature_) {
    return;
  }
  signature_ = now;
  const IgnoreListStore::Contents contents = IgnoreListStore(*file_).load();
  std::set<std::string> paths = IgnoreListStore::pathSet(contents.entries);
  // A rewrite with the same paths keeps the generation, so results made under it stand; the
  // members' places are not looked up again either.
  if (paths == paths_ && contents.unreadable == unreadable_) {
    return;
  }
  unreadable_ = contents.unreadable;
  take(paths);
  ++generation_;
}

void IgnoredPlaces::take(const std::set<std::string>& ignoredPaths) {
  paths_ = ignoredPaths;
  matcher_ = IgnoredPathMatcher(ignoredPaths);
  places_.clear();
  for (const std::string& path : ignoredPaths) {
    // A member that is not an absolute path names no place of its own.
    if (!path.empty() && path.front() == '/') {
      // A member without an identity still counts by its text, through the matcher.
      if (const std::optional<PlaceIdentity> identity = placeIdentity(path)) {
        places_.insert(*identity);
      }
    }
  }
}

bool IgnoredPlaces::listsPath(std::string_view path) const { return matcher_.isIgnored(path); }

bool IgnoredPlaces::listsPlace(const ItemPlaces& places) const {
  return !places_.empty() && std::any_of(places.places.begin(), places.places.end(), [&](const ItemPlaces::Place& place) {
    return places_.contains(place.identity);
  });
}

bool IgnoredPlaces::isIgnored(std::string_view path) const {
  if (listsPath(path)) {
    return true;
  }
  // The disk is consulted only after the text test fails, and a relative path is judged by text
  // alone.
  return !places_.empty() && !path.empty() && path.front() == '/' &&
         listsPlace(ItemPlaces::of(vorn::standardizedPath(path)));
}

}  // namespace sorvik
