#pragma once
// One folder or file that the user has excluded from every cleanup. Its id
// and path are the normalised absolute path; a path on the list also hides
// everything below it.

#include "VornKit/Utilities/Date.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

using vorn::Date;

struct IgnoredPathEntry {
  // Normalises `path`; the label defaults to the last component of the
  // normalised path (an empty label passed in stays empty).
  IgnoredPathEntry(std::string_view path, std::optional<std::string> label, Date addedAt);

  // Absolute (a relative path is taken against the working folder), without
  // empty or "." components, each ".." removing the component before it, and
  // without trailing slashes ("/" stays "/"). Purely lexical.
  static std::string normalize(std::string_view path);

  std::string id;
  std::string path;
  std::string label;
  Date addedAt;

  friend bool operator==(const IgnoredPathEntry&, const IgnoredPathEntry&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::IgnoredPathEntry> {
  size_t operator()(const sorvik::IgnoredPathEntry& entry) const noexcept;
};
