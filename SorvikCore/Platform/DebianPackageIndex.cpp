#include "SorvikCore/Platform/DebianPackageIndex.h"

#include "SorvikCore/Platform/DpkgDatabase.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"

#include <unistd.h>

#include <algorithm>
#include <set>

namespace sorvik {
namespace {

std::optional<std::string> readText(const std::string& path) {
  std::error_code error;
  return vorn::readWholeFile(path, error);
}

// The top-level folders that are links to their /usr twin ("bin" →
// "usr/bin"), as a merged-/usr system has them.
std::vector<std::string> mergedUsrFolders(const std::string& root) {
  std::vector<std::string> merged;
  for (const char* name : {"bin", "sbin", "lib", "lib32", "lib64", "libx32", "libo32"}) {
    char target[256];
    const std::string link = vorn::appendingPathComponent(root, name);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) {
      continue;
    }
    const std::string_view text(target, static_cast<size_t>(length));
    if (text == std::string("usr/") + name || text == std::string("/usr/") + name) {
      merged.push_back(std::string("/") + name);
    }
  }
  return merged;
}

}  // namespace

std::string DebianPackageIndex::canonicalPath(std::string_view path) const {
  for (const std::string& folder : mergedFolders_) {
    if (path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/')) {
      return "/usr" + std::string(path);
    }
  }
  return std::string(path);
}

std::shared_ptr<const DebianPackageIndex> DebianPackageIndex::read(const std::string& root) {
  auto index = std::shared_ptr<DebianPackageIndex>(new DebianPackageIndex());
  index->root_ = root;
  index->mergedFolders_ = mergedUsrFolders(root);
  const std::string admin = DpkgDatabase::adminDirectory(root);
  const std::set<std::string> conffiles =
      DpkgDatabase::parseConffiles(readText(vorn::appendingPathComponent(admin, "status")).value_or(""));

  const std::vector<DpkgDatabase::InstalledPackage> packages = DpkgDatabase::installedPackages(admin);
  index->records_.reserve(packages.size() * 128);
  for (const DpkgDatabase::InstalledPackage& package : packages) {
    const auto number = static_cast<uint32_t>(index->packages_.size());
    index->packages_.push_back(package.name);
    const auto recordOf = [&](const std::string& path) -> Record& {
      std::vector<Record>& records = index->records_[index->canonicalPath(path)];
      for (Record& record : records) {
        if (record.package == number) {
          return record;
        }
      }
      return records.emplace_back(Record{number, false, {}});
    };
    for (const std::string& path : DpkgDatabase::parseFileList(readText(package.listFile).value_or(""))) {
      recordOf(path);
    }
    if (!package.checksumFile) {
      continue;
    }
    for (const DpkgDatabase::ChecksumRecord& sum :
         DpkgDatabase::parseChecksums(readText(*package.checksumFile).value_or(""))) {
      if (conffiles.contains(sum.path)) {
        continue;
      }
      Record& record = recordOf(sum.path);
      record.hasSum = true;
      std::copy_n(sum.md5.begin(), 32, record.md5.begin());
    }
  }

  // A diverted path holds the diverting package's file; the others' file of
  // that name lies at the diversion's target.
  for (const DpkgDatabase::Diversion& diversion :
       DpkgDatabase::parseDiversions(readText(vorn::appendingPathComponent(admin, "diversions")).value_or(""))) {
    const auto found = index->records_.find(index->canonicalPath(diversion.from));
    if (found == index->records_.end()) {
      continue;
    }
    std::vector<Record> moved;
    std::erase_if(found->second, [&](const Record& record) {
      const bool divertedAway = diversion.package == ":" || index->packages_[record.package] != diversion.package;
      if (divertedAway) {
        moved.push_back(record);
      }
      return divertedAway;
    });
    if (found->second.empty()) {
      index->records_.erase(found);
    }
    std::vector<Record>& target = index->records_[index->canonicalPath(diversion.to)];
    target.insert(target.end(), moved.begin(), moved.end());
  }
  return index;
}

std::vector<DebianPackageIndex::Owner> DebianPackageIndex::owners(std::string_view path) const {
  std::vector<Owner> result;
  const auto found = records_.find(canonicalPath(path));
  if (found == records_.end()) {
    return result;
  }
  for (const Record& record : found->second) {
    Owner owner{packages_[record.package], std::nullopt};
    if (record.hasSum) {
      owner.md5 = std::string_view(record.md5.data(), record.md5.size());
    }
    result.push_back(owner);
  }
  std::sort(result.begin(), result.end(),
            [](const Owner& left, const Owner& right) { return left.package < right.package; });
  return result;
}

}  // namespace sorvik
