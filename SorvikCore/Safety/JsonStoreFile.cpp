#include "SorvikCore/Safety/JsonStoreFile.h"

#include "SorvikCore/Safety/StoreFileError.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

// The text's value, or nothing when it is not JSON or when an object names
// one key twice (at any depth): the parser would keep the last value and
// silently drop the other, so such a file counts as damaged. Keys compare
// as decoded, so a key spelt with an escape repeats its plain spelling.
// With `costTheirElement`, an element of a top-level array holding such an
// object is left out of the array instead (and counted in `dropped`).
std::optional<nlohmann::json> decodeWithUniqueKeys(std::string_view text, JsonStoreFile::RepeatedKeys repeatedKeys,
                                                   size_t& dropped) {
  using Event = nlohmann::json::parse_event_t;
  const bool elementsAlone = repeatedKeys == JsonStoreFile::RepeatedKeys::costTheirElement;
  std::vector<std::set<std::string>> keysOfOpenObjects;
  bool topIsArray = false;
  bool elementRepeats = false;  // the top-level array's element being read
  bool repeated = false;
  nlohmann::json value = nlohmann::json::parse(
      text,
      [&](int depth, Event event, nlohmann::json& parsed) {
        // An element of the top-level array ends at depth 1: one that
        // repeats a key is dropped here, and the parser leaves it out.
        const auto elementEnds = [&] {
          if (depth == 1 && topIsArray && elementRepeats) {
            elementRepeats = false;
            ++dropped;
            return false;
          }
          return true;
        };
        switch (event) {
          case Event::array_start:
            if (depth == 0) {
              topIsArray = true;
            }
            break;
          case Event::array_end:
            return elementEnds();
          case Event::object_start:
            keysOfOpenObjects.emplace_back();
            break;
          case Event::key:
            if (!keysOfOpenObjects.empty() && !keysOfOpenObjects.back().insert(parsed.get<std::string>()).second) {
              (elementsAlone && topIsArray ? elementRepeats : repeated) = true;
            }
            break;
          case Event::object_end:
            if (!keysOfOpenObjects.empty()) {
              keysOfOpenObjects.pop_back();
            }
            return elementEnds();
          default:
            break;
        }
        return true;
      },
      false);
  if (value.is_discarded() || repeated) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

JsonStoreFile::Reading JsonStoreFile::read(RepeatedKeys repeatedKeys) const {
  std::error_code error;
  const std::optional<std::string> text = vorn::readWholeFile(file_, error);
  if (!text) {
    return {std::nullopt, error != std::errc::no_such_file_or_directory};
  }
  size_t dropped = 0;
  std::optional<nlohmann::json> document = decodeWithUniqueKeys(*text, repeatedKeys, dropped);
  if (!document) {
    return {std::nullopt, true};
  }
  return {std::move(document), dropped > 0, dropped};
}

JsonStoreFile::Writing JsonStoreFile::write(const nlohmann::json& document, bool preserveExisting,
                                            const StoreFileLock& lock) const {
  Writing result;
  if (!lock.held()) {
    result.error = lock.error();
    return result;
  }
  // Where the lock found the store: a store reached through a link is kept
  // aside and written where the link leads, as every other name of it sees.
  const std::filesystem::path& file = lock.resolvedFile();
  struct stat present {};
  const bool exists = ::lstat(file.c_str(), &present) == 0;
  // The rename below gives the store's name a new file: another name of the
  // old one would go on holding the old list, and the store would be two.
  if (exists && S_ISREG(present.st_mode) && present.st_nlink > 1) {
    result.error = make_error_code(StoreFileError::hasAnotherName);
    return result;
  }
  // The damaged file stays at the store's name until the new one is on the
  // disk and a copy of it has been kept: a write that fails at any step
  // (a full disk) leaves the store as it was, its readable entries still in
  // force.
  std::optional<std::filesystem::path> keptAside;
  bool movedAside = false;
  vorn::AtomicWriteOptions options;
  if (preserveExisting && exists) {
    options.beforeReplacing = [&](const std::filesystem::path& destination) {
      std::error_code error;
      keptAside = vorn::keepDamagedFileCopy(destination, error);
      if (!keptAside && !S_ISREG(present.st_mode)) {
        // A folder or the like in the store's place holds no list to lose,
        // and only moving it makes room for the file.
        keptAside = vorn::moveDamagedFileAside(destination);
        movedAside = keptAside.has_value();
        error = keptAside ? std::error_code{} : std::error_code(errno, std::generic_category());
      }
      return error;
    };
  }
  result.error = vorn::writeFileAtomically(file, vorn::json::encode(document), options);
  if (result.error && keptAside) {
    // Put back as it was: the copy goes, what was moved returns.
    if (movedAside) {
      ::renameat2(AT_FDCWD, keptAside->c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE);
    } else {
      ::unlink(keptAside->c_str());
    }
    keptAside.reset();
  }
  result.damagedFileMovedTo = std::move(keptAside);
  return result;
}

nlohmann::json unknownMembers(const nlohmann::json& object, std::span<const std::string_view> known) {
  nlohmann::json unknown = nlohmann::json::object();
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      unknown[key] = value;
    }
  }
  return unknown;
}

nlohmann::json withMembers(nlohmann::json object, const nlohmann::json& unknown) {
  for (const auto& [key, value] : unknown.items()) {
    object.emplace(key, value);
  }
  return object;
}

}  // namespace sorvik
