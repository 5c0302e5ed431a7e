#pragma once
// The duplicate finder's private record of one candidate file, and the
// identity (device and inode) that tells hard links of one file apart from
// copies. Internal to SorvikCore/Duplicates.

#include "SorvikCore/Models/CompactPathList.h"
#include "VornKit/Utilities/Date.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik::duplicates_detail {

using vorn::Date;

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileIdentityHash {
  size_t operator()(const FileIdentity& identity) const noexcept {
    return std::hash<uint64_t>{}(static_cast<uint64_t>(identity.inode) * 0x9e3779b97f4a7c15ULL ^
                                 static_cast<uint64_t>(identity.device));
  }
};

struct FileEntryMeta {
  // The file's standardised path; or, when `folders` is set, only its name,
  // its folder being `folder` of that table. A search from a scan's
  // candidates keeps each folder once: a large home's hundreds of thousands
  // of candidates lie in a few tens of thousands of folders, and a path of
  // their own each was the largest part of what the search holds.
  std::string url;
  int64_t size = 0;  // logical size as gathered; never read again
  std::optional<Date> modificationDate;
  std::optional<FileIdentity> identity;  // when the listing gave it
  // What removing this name alone frees (its blocks; nothing while the file
  // keeps another name), learnt when the file is first opened.
  std::optional<int64_t> freedBytes = std::nullopt;
  const PathFolderTable* folders = nullptr;  // outlives the entry
  uint32_t folder = 0;

  // The whole path.
  std::string path() const {
    if (folders == nullptr) {
      return url;
    }
    const std::string_view folderText = (*folders)[folder];
    std::string whole;
    whole.reserve(folderText.size() + 1 + url.size());
    whole.append(folderText).append("/").append(url);
    return whole;
  }
  // The path's folder (empty when it has none) and name, as a
  // CompactPathList splits it.
  std::string_view folderText() const {
    if (folders != nullptr) {
      return (*folders)[folder];
    }
    const size_t end = CompactPathList::folderEnd(url);
    return end == std::string::npos ? std::string_view() : std::string_view(url).substr(0, end);
  }
  bool hasFolder() const { return folders != nullptr || CompactPathList::folderEnd(url) != std::string::npos; }
  std::string_view name() const { return folders != nullptr ? std::string_view(url) : CompactPathList::nameIn(url); }
};

}  // namespace sorvik::duplicates_detail
