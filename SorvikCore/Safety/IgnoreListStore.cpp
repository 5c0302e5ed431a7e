#include "SorvikCore/Safety/IgnoreListStore.h"

#include "SorvikCore/Safety/JsonStoreFile.h"
#include "SorvikCore/Safety/StoreFileLock.h"
#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/Utilities/Iso8601.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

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

// The list's own path of an entry read from the file, where it stands as it
// was written (by hand, by another program): standardised as an entry the
// store adds is, so that "/a/keep/" is the entry of "/a/keep".
std::string standardEntryPath(const std::string& written) {
  return vorn::isStandardizedPath(written) ? written : IgnoredPathEntry::normalize(written);
}

// The forms in which a member of the list is compared, composed: its
// standard path and, where the disk leads it elsewhere (a link on its way, a
// link itself, a ".." taken after a link), what it really names, so that an
// entry protects what it names however it was written and whichever name
// an item is reached by. An empty member stays empty (it lies above every
// absolute path). Resolving reads the disk: one lookup per member.
std::vector<std::string> comparedForms(const std::string& member) {
  if (member.empty()) {
    return {member};
  }
  const std::string standard = standardEntryPath(member);
  std::vector<std::string> forms{composedPath(standard)};
  const auto addResolved = [&forms](const std::string& path) {
    if (std::optional<std::string> resolved = vorn::realPath(path)) {
      std::string composed = composedPath(*resolved);
      if (std::find(forms.begin(), forms.end(), composed) == forms.end()) {
        forms.push_back(std::move(composed));
      }
    }
  };
  // As the kernel takes it ("link/.." is the link target's parent), and as
  // the text stands once standardised.
  addResolved(member);
  if (standard != member) {
    addResolved(standard);
  }
  return forms;
}

constexpr std::array<std::string_view, 4> entryKeys{"addedAt", "id", "label", "path"};

std::optional<IgnoredPathEntry> decodeEntry(const nlohmann::json& element) {
  if (!element.is_object()) {
    return std::nullopt;
  }
  for (const std::string_view key : entryKeys) {
    const auto found = element.find(key);
    if (found == element.end() || !found->is_string()) {
      return std::nullopt;
    }
  }
  const auto addedAt = vorn::iso8601::parse(element["addedAt"].get<std::string>());
  // The application writes absolute paths. One that is not ("docs", "~/x",
  // an empty one) would name a place that depends on the folder the program
  // starts in: it is damage, never taken against that folder.
  const std::string& path = element["path"].get_ref<const std::string&>();
  if (!addedAt || path.empty() || path.front() != '/') {
    return std::nullopt;
  }
  IgnoredPathEntry entry(element["path"].get<std::string>(), element["label"].get<std::string>(), *addedAt);
  // The file's values stand as they were written.
  entry.id = element["id"].get<std::string>();
  entry.path = element["path"].get<std::string>();
  return entry;
}

nlohmann::json encodeEntry(const IgnoredPathEntry& entry, const nlohmann::json& unknownKeys) {
  return withMembers(nlohmann::json{{"addedAt", vorn::iso8601::formatSeconds(entry.addedAt)},
                                    {"id", entry.id},
                                    {"label", entry.label},
                                    {"path", entry.path}},
                     unknownKeys);
}

}  // namespace

IgnoreListStore::IgnoreListStore(std::optional<std::filesystem::path> fileURL, StoreDestinationRule destinationRule)
    : fileURL_(fileURL ? std::move(*fileURL) : defaultFileURL()), destinationRule_(std::move(destinationRule)) {}

std::filesystem::path IgnoreListStore::defaultFileURL() {
  return vorn::ownFolderPath(vorn::OwnFolder::applicationData, "Sorvik") / "ignore-list.json";
}

// The list as the file holds it: each entry with the keys of its element that
// this version does not know, so that a rewrite keeps them.
struct IgnoreListStore::Reading {
  struct Stored {
    IgnoredPathEntry entry;
    nlohmann::json unknownKeys = nlohmann::json::object();
  };
  std::vector<Stored> entries;
  bool mustPreserve = false;
  bool unreadable = false;
  size_t skipped = 0;

  Entries values() const {
    Entries values;
    values.reserve(entries.size());
    for (const Stored& stored : entries) {
      values.push_back(stored.entry);
    }
    return values;
  }

  static Reading of(const JsonStoreFile::Reading& file);
};

namespace {

// Damage inside one entry costs that entry, whatever its kind: the file is
// the list, read entry by entry.
const JsonStoreFile::EntryLists listEntries{.document = true};

}  // namespace

IgnoreListStore::Reading IgnoreListStore::read() const {
  return Reading::of(JsonStoreFile(fileURL_).read(listEntries));
}

IgnoreListStore::Reading IgnoreListStore::read(const StoreFileLock& lock) const {
  return Reading::of(JsonStoreFile(fileURL_).read(listEntries, lock));
}

IgnoreListStore::Reading IgnoreListStore::Reading::of(const JsonStoreFile::Reading& file) {
  Reading reading{{}, file.mustPreserve, false, file.droppedElements};
  if (!file.document || !file.document->is_array()) {
    reading.mustPreserve = reading.mustPreserve || file.document.has_value();
    reading.unreadable = reading.mustPreserve;
    return reading;
  }
  for (const nlohmann::json& element : *file.document) {
    if (auto entry = decodeEntry(element)) {
      reading.entries.push_back({std::move(*entry), unknownMembers(element, entryKeys)});
    } else {
      reading.mustPreserve = true;
      ++reading.skipped;
    }
  }
  return reading;
}

StoreUpdate<IgnoreListStore::Entries> IgnoreListStore::save(Reading reading, const StoreFileLock& lock) const {
  nlohmann::json document = nlohmann::json::array();
  for (const Reading::Stored& stored : reading.entries) {
    document.push_back(encodeEntry(stored.entry, stored.unknownKeys));
  }
  JsonStoreFile::Writing written = JsonStoreFile(fileURL_).write(document, reading.mustPreserve, lock);
  return {reading.values(), written.error, std::move(written.damagedFileMovedTo), std::move(written.refusal)};
}

IgnoreListStore::Contents IgnoreListStore::load() const {
  const Reading reading = read();
  return {reading.values(), reading.unreadable, reading.skipped};
}

IgnoreListStore::Entries IgnoreListStore::loadEntries() const { return read().values(); }

std::set<std::string> IgnoreListStore::loadPathSet() const { return pathSet(read().values()); }

std::set<std::string> IgnoreListStore::pathSet(const Entries& entries) {
  std::set<std::string> paths;
  for (const IgnoredPathEntry& entry : entries) {
    paths.insert(entry.path);
  }
  return paths;
}

StoreUpdate<IgnoreListStore::Entries> IgnoreListStore::add(std::string_view path,
                                                           std::optional<std::string> label) const {
  const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
  IgnoredPathEntry entry(path, std::move(label), now);
  if (!vorn::unicode::isValidUtf8(entry.path) || !vorn::unicode::isValidUtf8(entry.label)) {
    return {loadEntries(), std::make_error_code(std::errc::illegal_byte_sequence), std::nullopt};
  }
  return StoreFileLock::change(fileURL_, destinationRule_, [&](const StoreFileLock& lock) -> StoreUpdate<Entries> {
    Reading reading = read(lock);
    const bool listed =
        std::any_of(reading.entries.begin(), reading.entries.end(), [&](const Reading::Stored& stored) {
          return samePath(standardEntryPath(stored.entry.path), entry.path);
        });
    if (listed) {
      return {reading.values(), {}, std::nullopt};
    }
    reading.entries.insert(reading.entries.begin(), {entry});
    return save(std::move(reading), lock);
  });
}

StoreUpdate<IgnoreListStore::Entries> IgnoreListStore::remove(std::string_view path) const {
  const std::string normalized = IgnoredPathEntry::normalize(path);
  return StoreFileLock::change(fileURL_, destinationRule_, [&](const StoreFileLock& lock) {
    Reading reading = read(lock);
    std::erase_if(reading.entries, [&](const Reading::Stored& stored) {
      return samePath(standardEntryPath(stored.entry.path), normalized);
    });
    return save(std::move(reading), lock);
  });
}

StoreUpdate<IgnoreListStore::Entries> IgnoreListStore::clearAll() const {
  return StoreFileLock::change(fileURL_, destinationRule_, [&](const StoreFileLock& lock) {
    return save({{}, read(lock).mustPreserve, false, 0}, lock);
  });
}

bool IgnoreListStore::isIgnored(std::string_view path, const std::set<std::string>& ignoredPaths) {
  if (ignoredPaths.empty()) {
    return false;
  }
  const std::string normalized = composedPath(IgnoredPathEntry::normalize(path));
  return std::any_of(ignoredPaths.begin(), ignoredPaths.end(), [&](const std::string& member) {
    const std::vector<std::string> forms = comparedForms(member);
    return std::any_of(forms.begin(), forms.end(),
                       [&](const std::string& form) { return vorn::pathLiesUnder(normalized, form); });
  });
}

IgnoredPathMatcher::IgnoredPathMatcher(const std::set<std::string>& ignoredPaths) {
  members_.reserve(ignoredPaths.size());
  for (const std::string& member : ignoredPaths) {
    for (std::string& form : comparedForms(member)) {
      if (form.empty() || form == "/") {
        everyAbsolutePath_ = true;
        continue;
      }
      if (form.size() >= memberLengths_.size()) {
        memberLengths_.resize(form.size() + 1, false);
      }
      memberLengths_[form.size()] = true;
      members_.insert(std::move(form));
    }
  }
}

namespace {

// Whether standardising and composing would leave `path` as it is: absolute,
// ASCII, without empty, "." or ".." components and without a trailing "/".
// Most paths a scan reports are, and they skip both steps.
bool isStandardAsciiPath(std::string_view path) {
  if (path.empty() || path.front() != '/') {
    return false;
  }
  if (path.size() == 1) {
    return true;
  }
  size_t componentStart = 1;
  for (size_t index = 1; index <= path.size(); ++index) {
    if (index == path.size() || path[index] == '/') {
      const std::string_view component = path.substr(componentStart, index - componentStart);
      if (component.empty() || component == "." || component == "..") {
        return false;
      }
      componentStart = index + 1;
    } else if (static_cast<unsigned char>(path[index]) >= 0x80) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool IgnoredPathMatcher::isIgnored(std::string_view path) const {
  if (ignoresNothing()) {
    return false;
  }
  if (isStandardAsciiPath(path)) {
    return listsPathOrAncestor(path);
  }
  return listsPathOrAncestor(composedPath(IgnoredPathEntry::normalize(path)));
}

bool IgnoredPathMatcher::listsPathOrAncestor(std::string_view normalized) const {
  if (everyAbsolutePath_ && !normalized.empty() && normalized.front() == '/') {
    return true;
  }
  if (members_.empty()) {
    return false;
  }
  // The path itself, then every ancestor: "/a/b/c" tries "/a/b/c", "/a",
  // "/a/b" (a member never ends in "/", as no normalised path does).
  const auto listed = [this](std::string_view candidate) {
    return candidate.size() < memberLengths_.size() && memberLengths_[candidate.size()] &&
           members_.contains(candidate);
  };
  if (listed(normalized)) {
    return true;
  }
  const size_t longest = memberLengths_.size() - 1;
  for (size_t slash = normalized.find('/', 1); slash != std::string_view::npos && slash <= longest;
       slash = normalized.find('/', slash + 1)) {
    if (listed(normalized.substr(0, slash))) {
      return true;
    }
  }
  return false;
}

}  // namespace sorvik
