#pragma once
// Remembers folders the user chose so they can be listed again after a
// restart. One settings value (a dictionary from standardised path to
// bookmark) holds them all. A bookmark here records the folder's real path
// (links followed), its inode and its file system (by file system id, which
// survives the disk coming back on another device node; by device number
// where the file system has no id), and resolves while that same folder is
// still at that path: a folder deleted (or replaced by another) no longer
// resolves, but its entry stays until it is removed. Paths are raw bytes and come back as they
// were saved, UTF-8 or not. Each read-modify-write of the dictionary is
// atomic between threads using the same store.

#include "VornKit/Platform/VornUserDefaults.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace vorn {

class VornSecurityBookmarkStore {
 public:
  static constexpr std::string_view sorvikStorageKey = "com.velmora.sorvik.bookmarks";

  VornSecurityBookmarkStore(std::string storageKey, VornUserDefaults& defaults);

  // Bookmarks the item the path names, stored under the path's standardised
  // form ("a/../b/" → "b") and replacing an earlier bookmark of that key. The
  // item itself is found with links followed first ("link/../b" is the "b"
  // beside the link's target); a path that leads nowhere as given is taken
  // in its standardised form. It resolves to that item's real path. Throws std::system_error
  // when the item cannot be bookmarked (it does not exist); the stored
  // bookmarks are then unchanged. A failed settings write is thrown as well
  // (the bookmark is still kept for this run when the settings were read).
  void saveBookmark(const std::filesystem::path& url);

  // The paths of every bookmark that still resolves, in code-point order.
  std::vector<std::filesystem::path> resolveAllBookmarks() const;

  // Removes the entry stored under exactly this path (not standardised).
  // Returns the error when the settings could not be written.
  std::error_code removeBookmark(std::string_view path);

  // Runs `body` with access to the folder; on this system access needs no
  // grant, so the body simply runs. What the body throws passes through.
  template <typename Body>
  static auto withScopedAccess(const std::filesystem::path& /*url*/, Body&& body)
      -> std::invoke_result_t<Body> {
    return std::forward<Body>(body)();
  }

 private:
  std::string storageKey_;
  VornUserDefaults& defaults_;
  mutable std::mutex mutex_;
};

}  // namespace vorn
