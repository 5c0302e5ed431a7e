#include "VornKit/System/VornSecurityBookmarkStore.h"

#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/StoredPathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

namespace vorn {
namespace {

// Which folder a bookmark stands for. The device number alone is not enough:
// a removable or loop disk plugged in again may get another device node, so
// the file system's own id (kept by the file system, e.g. from its UUID) is
// compared where the file system gives one; 0 means it gives none.
struct Identity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t fileSystem = 0;
};

struct Bookmark {
  std::string path;
  Identity identity;
};

std::optional<Identity> identityOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  Identity identity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino), 0};
  struct statfs fileSystem {};
  if (::statfs(path.c_str(), &fileSystem) == 0) {
    static_assert(sizeof(fileSystem.f_fsid) == 2 * sizeof(uint32_t));
    uint32_t halves[2];
    std::memcpy(halves, &fileSystem.f_fsid, sizeof(halves));
    identity.fileSystem = (static_cast<uint64_t>(halves[1]) << 32) | halves[0];
  }
  return identity;
}

// Same inode on the same file system; the device number decides only where a
// side has no file system id (entries stored before it was kept have none).
bool sameItem(const Identity& stored, const Identity& current) {
  if (stored.inode != current.inode) {
    return false;
  }
  if (stored.fileSystem != 0 && current.fileSystem != 0) {
    return stored.fileSystem == current.fileSystem;
  }
  return stored.device == current.device;
}

// Bookmark data: {"path": text, "device": number, "inode": number,
// "fileSystem": number}; "fileSystem" is missing in entries stored before it
// was kept.
std::optional<Bookmark> decodeBookmark(const nlohmann::json& data) {
  if (!data.is_object()) {
    return std::nullopt;
  }
  const auto path = data.find("path");
  const auto device = data.find("device");
  const auto inode = data.find("inode");
  const auto fileSystem = data.find("fileSystem");
  if (path == data.end() || !path->is_string() || device == data.end() ||
      !device->is_number_unsigned() || inode == data.end() || !inode->is_number_unsigned() ||
      (fileSystem != data.end() && !fileSystem->is_number_unsigned())) {
    return std::nullopt;
  }
  return Bookmark{pathOfStoredText(path->get<std::string>()),
                  {device->get<uint64_t>(), inode->get<uint64_t>(),
                   fileSystem == data.end() ? 0 : fileSystem->get<uint64_t>()}};
}

// The folder the user chose: symbolic links followed before "..", so
// "link/../Music" is the Music beside the link's target. "~" is expanded as
// in the key.
std::optional<std::string> realPathOf(const std::string& given) {
  std::string expanded = given;
  if (given == "~" || given.starts_with("~/")) {
    expanded = standardizedPath("~") + given.substr(1);
  }
  return realPath(expanded);
}

// The stored dictionary, or an empty one when the value has another shape or
// even one of its values is not a bookmark.
nlohmann::json storedDictionary(const VornUserDefaults& defaults, std::string_view key) {
  auto value = defaults.value(key);
  if (!value || !value->is_object()) {
    return nlohmann::json::object();
  }
  for (const auto& [path, data] : value->items()) {
    if (!decodeBookmark(data)) {
      return nlohmann::json::object();
    }
  }
  return std::move(*value);
}

}  // namespace

VornSecurityBookmarkStore::VornSecurityBookmarkStore(std::string storageKey, VornUserDefaults& defaults)
    : storageKey_(std::move(storageKey)), defaults_(defaults) {}

void VornSecurityBookmarkStore::saveBookmark(const std::filesystem::path& url) {
  // The key stays the lexical form the caller names and removes by; the
  // identity and the path resolved later are those of the folder itself.
  const std::string path = standardizedPath(url.string());
  // A path that leads nowhere as given ("missing/../Music") still names its
  // standardised form, as it always did.
  auto real = path.empty() ? std::nullopt : realPathOf(url.string());
  if (!real && !path.empty()) {
    real = realPathOf(path);
  }
  const auto identity = real ? identityOf(*real) : std::nullopt;
  if (!identity) {
    throw std::system_error(path.empty() ? ENOENT : errno, std::generic_category(),
                            "cannot bookmark " + url.string());
  }
  const nlohmann::json data = {{"path", storedPathText(*real)},
                               {"device", identity->device},
                               {"inode", identity->inode},
                               {"fileSystem", identity->fileSystem}};
  std::lock_guard lock(mutex_);
  auto dictionary = storedDictionary(defaults_, storageKey_);
  dictionary[storedPathText(path)] = data;
  if (const auto error = defaults_.set(storageKey_, std::move(dictionary))) {
    throw std::system_error(error, "cannot store the bookmark of " + path);
  }
}

std::vector<std::filesystem::path> VornSecurityBookmarkStore::resolveAllBookmarks() const {
  nlohmann::json dictionary;
  {
    std::lock_guard lock(mutex_);
    dictionary = storedDictionary(defaults_, storageKey_);
  }
  std::vector<std::string> resolved;
  for (const auto& [key, data] : dictionary.items()) {
    const auto bookmark = decodeBookmark(data);
    const auto current = bookmark ? identityOf(bookmark->path) : std::nullopt;
    if (!current || !sameItem(bookmark->identity, *current)) {
      continue;  // stays stored until it is removed
    }
    resolved.push_back(bookmark->path);
  }
  std::stable_sort(resolved.begin(), resolved.end(), [](const std::string& left, const std::string& right) {
    return unicode::canonicallyComposed(left) < unicode::canonicallyComposed(right);
  });
  return {resolved.begin(), resolved.end()};
}

std::error_code VornSecurityBookmarkStore::removeBookmark(std::string_view path) {
  std::lock_guard lock(mutex_);
  auto dictionary = storedDictionary(defaults_, storageKey_);
  dictionary.erase(storedPathText(path));
  return defaults_.set(storageKey_, std::move(dictionary));
}

}  // namespace vorn
