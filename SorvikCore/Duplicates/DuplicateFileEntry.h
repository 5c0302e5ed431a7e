#pragma once
// The duplicate finder's private record of one candidate file, and the
// identity (device and inode) that tells hard links of one file apart from
// copies. Internal to SorvikCore/Duplicates.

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
  std::string url;  // the file's standardised path
  int64_t size = 0;  // logical size as gathered; never read again
  std::optional<Date> modificationDate;
  std::optional<FileIdentity> identity;  // when the listing gave it
  // What removing this name alone frees (its blocks; nothing while the file
  // keeps another name), learnt when the file is first opened.
  std::optional<int64_t> freedBytes = std::nullopt;
};

}  // namespace sorvik::duplicates_detail
