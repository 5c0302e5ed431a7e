#include "SorvikCore/Safety/IgnoreListStore.h"

#include "SorvikCore/Safety/JsonStoreFile.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/Iso8601.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <chrono>

namespace sorvik {
namespace {

// Composes each component on its own: no composition spans a "/", and a
// component that is not valid UTF-8 keeps its bytes without leaving its
// siblings decomposed, so a folder and everything inside it compose alike.
std::string composedPath(std::string_view path) {
  if (vorn::unicode::isValidUtf8(path)) {
    return vorn::unicode::canonicallyComposed(path);
  }
  std::string composed;
  composed.reserve(path.size());
  for (size_t start = 0;;) {
    const size_t slash = path.find('/', start);
    composed += vorn::unicode::canonicallyComposed(path.substr(start, slash - start));
    if (slash == std::string_view::npos) {
      return composed;
    }
    composed.push_back('/');
    start = slash + 1;
  }
}

bool samePath(std::string_view left, std::string_view right) {
  return left == right || composedPath(left) == composedPath(right);
}

std::optional<IgnoredPathEntry> decodeEntry(const nlohmann::json& element) {
  if (!element.is_object()) {
    return std::nullopt;
  }
  for (const char* key : {"addedAt", "id", "label", "path"}) {
    const auto found = element.find(key);
    if (found == element.end() || !found->is_string()) {
      return std::nullopt;
    }
  }
  const auto addedAt = vorn::iso8601::parse(element["addedAt"].get<std::string>());
  if (!addedAt) {
    return std::nullopt;
  }
  IgnoredPathEntry entry(element["path"].get<std::string>(), element["label"].get<std::string>(), *addedAt);
  // The file's values stand as they were written.
  entry.id = element["id"].get<std::string>();
  entry.path = element["path"].get<std::string>();
  return entry;
}

nlohmann::json encodeEntry(const IgnoredPathEntry& entry) {
  return nlohmann::json{{"addedAt", vorn::iso8601::formatSeconds(entry.addedAt)},
                        {"id", entry.id},
                        {"label", entry.label},
                        {"path", entry.path}};
}

}  // namespace

IgnoreListStore::IgnoreListStore(std::optional<std::filesystem::path> fileURL)
    : fileURL_(fileURL ? std::move(*fileURL) : defaultFileURL()) {}

std::filesystem::path IgnoreListStore::defaultFileURL() {
  return vorn::velmoraDataDirectory("Sorvik") / "ignore-list.json";
}

IgnoreListStore::Reading IgnoreListStore::read() const {
  const JsonStoreFile::Reading file = JsonStoreFile(fileURL_).read();
  Reading reading{{}, file.mustPreserve};
  if (!file.document) {
    return reading;
  }
  if (!file.document->is_array()) {
    reading.mustPreserve = true;
    return reading;
  }
  for (const nlohmann::json& element : *file.document) {
    if (auto entry = decodeEntry(element)) {
      reading.entries.push_back(std::move(*entry));
    } else {
      reading.mustPreserve = true;
    }
  }
  return reading;
}

StoreUpdate<IgnoreListStore::Entries> IgnoreListStore::save(Entries entries, bool preserveExisting) const {
  nlohmann::json document = nlohmann::json::array();
  for (const IgnoredPathEntry& entry : entries) {
    document.push_back(encodeEntry(entry));
  }
  JsonStoreFile::Writing written = JsonStoreFile(fileURL_).write(document, preserveExisting);
  return {std::move(entries), written.error, std::move(written.damagedFileMovedTo)};
}

IgnoreListStore::Entries IgnoreListStore::loadEntries() const { return read().entries; }

std::set<std::string> IgnoreListStore::loadPathSet() const {
  std::set<std::string> paths;
  for (const IgnoredPathEntry& entry : read().entries) {
    paths.insert(entry.path);
  }
  return paths;
}

StoreUpdate<IgnoreListStore::Entries> IgnoreListStore::add(std::string_view path,
                                                           std::optional<std::string> label) const {
  const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
  IgnoredPathEntry entry(path, std::move(label), now);
  Reading reading = read();
  if (!vorn::unicode::isValidUtf8(entry.path) || !vorn::unicode::isValidUtf8(entry.label)) {
    return {std::move(reading.entries), std::make_error_code(std::errc::illegal_byte_sequence), std::nullopt};
  }
  const bool listed = std::any_of(reading.entries.begin(), reading.entries.end(),
                                  [&](const IgnoredPathEntry& existing) { return samePath(existing.path, entry.path); });
  if (listed) {
    return {std::move(reading.entries), {}, std::nullopt};
  }
  reading.entries.insert(reading.entries.begin(), std::move(entry));
  return save(std::move(reading.entries), reading.mustPreserve);
}

StoreUpdate<IgnoreListStore::Entries> IgnoreListStore::remove(std::string_view path) const {
  const std::string normalized = IgnoredPathEntry::normalize(path);
  Reading reading = read();
  std::erase_if(reading.entries, [&](const IgnoredPathEntry& entry) { return samePath(entry.path, normalized); });
  return save(std::move(reading.entries), reading.mustPreserve);
}

StoreUpdate<IgnoreListStore::Entries> IgnoreListStore::clearAll() const {
  return save({}, read().mustPreserve);
}

bool IgnoreListStore::isIgnored(std::string_view path, const std::set<std::string>& ignoredPaths) {
  if (ignoredPaths.empty()) {
    return false;
  }
  const std::string normalized = composedPath(IgnoredPathEntry::normalize(path));
  return std::any_of(ignoredPaths.begin(), ignoredPaths.end(), [&](const std::string& member) {
    return vorn::pathLiesUnder(normalized, composedPath(member));
  });
}

}  // namespace sorvik
