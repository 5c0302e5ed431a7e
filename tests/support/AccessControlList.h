#pragma once
// POSIX ACLs for fixtures, written as the kernel keeps them in the
// "system.posix_acl_access" (and "..._default") attribute, without libacl:
// a version word (2), then one entry of {tag, permissions, id} per line that
// getfacl prints, in the kernel's order (by tag, then id).

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <system_error>

namespace sorvik::testing {

struct AclEntry {
  uint16_t tag;
  uint16_t permissions;
  uint32_t id;
};

inline constexpr uint16_t aclUserObject = 0x01;
inline constexpr uint16_t aclUser = 0x02;
inline constexpr uint16_t aclGroupObject = 0x04;
inline constexpr uint16_t aclGroup = 0x08;
inline constexpr uint16_t aclMask = 0x10;
inline constexpr uint16_t aclOther = 0x20;
inline constexpr uint32_t aclNoId = 0xffffffff;  // the entries that name nobody in particular

inline constexpr const char* accessAclName = "system.posix_acl_access";
inline constexpr const char* defaultAclName = "system.posix_acl_default";

inline std::string aclBytes(std::initializer_list<AclEntry> entries) {
  std::string bytes;
  const auto append = [&](const auto value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);  // little-endian, as the kernel reads it on every Linux machine we build for
    bytes.append(raw, sizeof value);
  };
  append(uint32_t{2});
  for (const AclEntry& entry : entries) {
    append(entry.tag);
    append(entry.permissions);
    append(entry.id);
  }
  return bytes;
}

// What `ls` shows as 0640 while the file's group may read nothing: the
// owner reads and writes, the user `reader` reads, and the mask lets it.
inline std::string namedReaderAcl(uint32_t reader) {
  return aclBytes({{aclUserObject, 6, aclNoId},
                   {aclUser, 4, reader},
                   {aclGroupObject, 0, aclNoId},
                   {aclMask, 4, aclNoId},
                   {aclOther, 0, aclNoId}});
}

// Sets the ACL attribute `name` of `path` (not following a link);
// operation_not_supported where the file system keeps no ACLs, which the
// caller skips on.
inline std::error_code setAcl(const std::filesystem::path& path, const std::string& bytes,
                              const char* name = accessAclName) {
  if (::lsetxattr(path.c_str(), name, bytes.data(), bytes.size(), 0) != 0) {
    return {errno == ENOTSUP ? EOPNOTSUPP : errno, std::generic_category()};
  }
  return {};
}

// The access ACL of `path` as stored, or nothing when it has none.
inline std::optional<std::string> accessAclOf(const std::filesystem::path& path) {
  char buffer[1024];
  const ssize_t size = ::lgetxattr(path.c_str(), accessAclName, buffer, sizeof buffer);
  if (size < 0) {
    return std::nullopt;
  }
  return std::string(buffer, static_cast<size_t>(size));
}

}  // namespace sorvik::testing
