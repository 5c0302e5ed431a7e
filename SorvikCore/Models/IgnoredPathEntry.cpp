#include "SorvikCore/Models/IgnoredPathEntry.h"

#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Utilities/PathText.h"

#include <unistd.h>

#include <climits>

namespace sorvik {

IgnoredPathEntry::IgnoredPathEntry(std::string_view path, std::optional<std::string> label, Date addedAt)
    : id(normalize(path)), path(id), addedAt(addedAt) {
  this->label = label ? std::move(*label) : std::string(vorn::lastPathComponent(this->path));
}

std::string IgnoredPathEntry::normalize(std::string_view path) {
  std::string absolute;
  if (path.empty() || path.front() != '/') {
    char buffer[PATH_MAX];
    absolute = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
    absolute.push_back('/');
  }
  absolute.append(path);
  // The path is absolute here, so no "~" is expanded.
  return vorn::standardizedPath(absolute, {});
}

}  // namespace sorvik

size_t std::hash<sorvik::IgnoredPathEntry>::operator()(const sorvik::IgnoredPathEntry& entry) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(entry.id, entry.path, entry.label, entry.addedAt);
  return hasher.value();
}
