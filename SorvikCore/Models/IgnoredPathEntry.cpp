/*
 * Builds the entry for an excluded path and hashes it from the same four fields that equality
 * compares. The constructor normalises first, and the id, path and default label all come from
 * that result.
 */
#include "SorvikCore/Models/IgnoredPathEntry.h"

#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

namespace sorvik {

IgnoredPathEntry::IgnoredPathEntry(std::string_view path, std::optional<std::string> label, Date addedAt)
    : id(normalize(path)), path(id), addedAt(addedAt) {
  // `this->path` is the normalised member; the bare name would be the raw parameter. "/a/b/../c/"
  // gives "c".
  this->label = label ? std::move(*label) : std::string(vorn::lastPathComponent(this->path));
}

std::string IgnoredPathEntry::normalize(std::string_view path) {
  return vorn::absolutePath(path, vorn::LeadingTilde::plainName);
}

}  // namespace sorvik

size_t std::hash<sorvik::IgnoredPathEntry>::operator()(const sorvik::IgnoredPathEntry& entry) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(entry.id, entry.path, entry.label, entry.addedAt);
  return hasher.value();
}
