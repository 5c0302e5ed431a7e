#include "VornKit/System/VornSecurityBookmarkStore.h"

#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace vorn {
namespace {

// JSON text is UTF-8, but a path is raw bytes. A path that is not valid UTF-8
// is stored as this mark followed by the path with "%" and every byte from
// 0x80 up percent-encoded ("/Music/caf\xE9" → "bytes:/Music/caf%E9"); a path
// in UTF-8 is stored as it is. Bookmarked paths are absolute, so no path
// stored as it is begins with the mark.
constexpr std::string_view bytesMark = "bytes:";

std::string storedText(std::string_view path) {
  if (unicode::isValidUtf8(path)) {
    return std::string(path);
  }
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text(bytesMark);
  for (const char character : path) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte == '%' || byte >= 0x80) {
      text += '%';
      text += digits[byte >> 4];
      text += digits[byte & 0xF];
    } else {
      text += character;
    }
  }
  return text;
}

int hexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  if (digit >= 'A' && digit <= 'F') {
    return digit - 'A' + 10;
  }
  return -1;
}

// The path a stored text stands for: anything but the exact form storedText()
// writes for a path that is not UTF-8 is taken as it is.
std::string pathOfStoredText(std::string_view text) {
  if (!text.starts_with(bytesMark)) {
    return std::string(text);
  }
  std::string path;
  for (size_t index = bytesMark.size(); index < text.size(); ++index) {
    if (text[index] != '%') {
      path += text[index];
      continue;
    }
    const int high = index + 2 < text.size() ? hexDigitValue(text[index + 1]) : -1;
    const int low = high >= 0 ? hexDigitValue(text[index + 2]) : -1;
    if (low < 0) {
      return std::string(text);
    }
    path += static_cast<char>(high * 16 + low);
    index += 2;
  }
  return storedText(path) == text ? path : std::string(text);
}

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
  return Bookmark{pathOfStoredText(path->get<std::string>()), device->get<uint64_t>(),
                  inode->get<uint64_t>()};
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
  const std::string stored = storedText(path);
  const nlohmann::json data = {{"path", stored},
                               {"device", static_cast<uint64_t>(status.st_dev)},
                               {"inode", static_cast<uint64_t>(status.st_ino)}};
  std::lock_guard lock(mutex_);
  auto dictionary = storedDictionary(defaults_, storageKey_);
  dictionary[stored] = data;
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

std::error_code VornSecurityBookmarkStore::removeBookmark(std::string_view path) {
  std::lock_guard lock(mutex_);
  auto dictionary = storedDictionary(defaults_, storageKey_);
  dictionary.erase(storedText(path));
  return defaults_.set(storageKey_, std::move(dictionary));
}

}  // namespace vorn
