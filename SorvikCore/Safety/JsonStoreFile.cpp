#include "SorvikCore/Safety/JsonStoreFile.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"

#include <algorithm>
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
  if (preserveExisting) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
      result.damagedFileMovedTo = vorn::moveDamagedFileAside(file);
      if (!result.damagedFileMovedTo) {
        result.error = std::make_error_code(std::errc::operation_not_permitted);
        return result;
      }
    }
  }
  result.error = vorn::writeFileAtomically(file, vorn::json::encode(document));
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
