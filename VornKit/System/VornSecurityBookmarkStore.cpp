#include "VornKit/System/VornSecurityBookmarkStore.h"

#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace vorn {
namespace {

struct Bookmark {
  std::string path;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Bookmark data: {"path": text, "device": number, "inode": number}.
std::optional<Bookmark> decodeBookmark(const nlohmann::json& data) {
  if (!data.is_object()) {
    return std::nullopt;
  }
  const auto path = data.find("path");
  const auto device = data.find("device");
  const auto inode = data.find("inode");
  if (path == data.end() || !path->is_string() || device == data.end() ||
      !device->is_number_unsigned() || inode == data.end() || !inode->is_number_unsigned()) {
    return std::nullopt;
  }
  return Bookmark{path->get<std::string>(), device->get<uint64_t>(), inode->get<uint64_t>()};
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
  const std::string path = standardizedPath(url.string());
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) {
    throw std::system_error(path.empty() ? ENOENT : errno, std::generic_category(),
                            "cannot bookmark " + url.string());
  }
  const nlohmann::json data = {{"path", path},
                               {"device", static_cast<uint64_t>(status.st_dev)},
                               {"inode", static_cast<uint64_t>(status.st_ino)}};
  std::lock_guard lock(mutex_);
  auto dictionary = storedDictionary(defaults_, storageKey_);
  dictionary[path] = data;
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
    struct stat status {};
    if (!bookmark || ::stat(bookmark->path.c_str(), &status) != 0 ||
        static_cast<uint64_t>(status.st_dev) != bookmark->device ||
        static_cast<uint64_t>(status.st_ino) != bookmark->inode) {
      continue;  // stays stored until it is removed
    }
    resolved.push_back(bookmark->path);
  }
  std::stable_sort(resolved.begin(), resolved.end(), [](const std::string& left, const std::string& right) {
    return unicode::canonicallyComposed(left) < unicode::canonicallyComposed(right);
  });
  return {resolved.begin(), resolved.end()};
}

void VornSecurityBookmarkStore::removeBookmark(std::string_view path) {
  std::lock_guard lock(mutex_);
  auto dictionary = storedDictionary(defaults_, storageKey_);
  dictionary.erase(std::string(path));
  defaults_.set(storageKey_, std::move(dictionary));
}

}  // namespace vorn
