#include "SorvikCore/Platform/DebianPackageIndex.h"

#include "SorvikCore/Platform/DpkgDatabase.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>

namespace sorvik {
namespace {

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

// Reads the file lists line by line into rows (a path's hash and its
// package), moves the diverted ones, then sorts them and merges them into the
// index's flat lists, each made once at its size.
class DebianPackageIndexBuilder {
 public:
  explicit DebianPackageIndexBuilder(DebianPackageIndex& index) : index_(index) {}

  // `path` (canonical) belongs to `package`.
  void add(std::string_view path, uint32_t package) {
    rows_.push_back(Row{DebianPackageIndex::hashOf(path), package});
  }

  // What other packages than `package` (every package, for ":") ship at
  // `from` lies at `to` (both canonical).
  void divert(std::string_view from, std::string_view to, const std::string& package) {
    const uint64_t fromHash = DebianPackageIndex::hashOf(from);
    const uint64_t toHash = DebianPackageIndex::hashOf(to);
    for (Row& row : rows_) {
      if (row.pathHash == fromHash && (package == ":" || index_.packages_[packageOf(row)] != package)) {
        row.pathHash = toHash;
        row.package |= DebianPackageIndex::divertedFlag;
      }
    }
  }

  void finish() {
    std::sort(rows_.begin(), rows_.end(), [](const Row& left, const Row& right) {
      return left.pathHash != right.pathHash ? left.pathHash < right.pathHash : left.package < right.package;
    });
    // The lists' lengths first, so that each is made once at its size.
    size_t paths = 0;
    size_t owners = 0;
    for (size_t at = 0; at < rows_.size(); ++at) {
      const bool samePath = at > 0 && rows_[at - 1].pathHash == rows_[at].pathHash;
      paths += samePath ? 0 : 1;
      owners += samePath && packageOf(rows_[at - 1]) == packageOf(rows_[at]) ? 0 : 1;
    }
    index_.pathHashes_.reserve(paths);
    index_.firstOwners_.reserve(paths);
    index_.owners_.reserve(owners);
    for (size_t at = 0; at < rows_.size(); ++at) {
      const Row& row = rows_[at];
      const bool samePath = at > 0 && rows_[at - 1].pathHash == row.pathHash;
      if (!samePath) {
        index_.pathHashes_.push_back(row.pathHash);
        index_.firstOwners_.push_back(static_cast<uint32_t>(index_.owners_.size()));
      }
      if (samePath && packageOf(rows_[at - 1]) == packageOf(row)) {
        index_.owners_.back() |= row.package;  // a package listing a path twice, once diverted
      } else {
        index_.owners_.push_back(row.package);
      }
    }
    rows_ = {};
  }

 private:
  struct Row {
    uint64_t pathHash = 0;
    uint32_t package = 0;  // with `divertedFlag`
  };

  static uint32_t packageOf(const Row& row) { return row.package & ~DebianPackageIndex::divertedFlag; }

  DebianPackageIndex& index_;
  // In blocks: a list grown by doubling would hold its old and its new room
  // at once, several MiB each.
  std::deque<Row> rows_;
};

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
  index->conffiles_ =
      DpkgDatabase::parseConffiles(vorn::readWholeFile(vorn::appendingPathComponent(admin, "status")).value_or(""));

  DebianPackageIndexBuilder builder(*index);
  for (DpkgDatabase::InstalledPackage& package : DpkgDatabase::installedPackages(admin)) {
    const auto number = static_cast<uint32_t>(index->packages_.size());
    index->packages_.push_back(std::move(package.name));
    index->checksumFiles_.push_back(std::move(package.checksumFile));
    // In pieces, line by line: one package may list tens of thousands of files.
    DpkgDatabase::forEachListedPathInFile(package.listFile, [&](std::string_view path) {
      builder.add(index->canonicalPath(path), number);
    });
  }

  // A diverted path holds the diverting package's file; the others' file of
  // that name lies at the diversion's target.
  for (const DpkgDatabase::Diversion& diversion : DpkgDatabase::parseDiversions(
           vorn::readWholeFile(vorn::appendingPathComponent(admin, "diversions")).value_or(""))) {
    Diversion canonical{index->canonicalPath(diversion.from), index->canonicalPath(diversion.to)};
    builder.divert(canonical.from, canonical.to, diversion.package);
    index->diversions_.push_back(std::move(canonical));
  }
  builder.finish();
  return index;
}

uint64_t DebianPackageIndex::hashOf(std::string_view canonicalPath) {
  return std::hash<std::string_view>{}(canonicalPath);
}

std::vector<DebianPackageIndex::Owner> DebianPackageIndex::owners(std::string_view path) const {
  std::vector<Owner> result;
  const std::string canonical = canonicalPath(path);
  const uint64_t hash = hashOf(canonical);
  const auto found = std::lower_bound(pathHashes_.begin(), pathHashes_.end(), hash);
  if (found == pathHashes_.end() || *found != hash) {
    return result;
  }
  const auto entry = static_cast<size_t>(found - pathHashes_.begin());
  const size_t end = entry + 1 < firstOwners_.size() ? firstOwners_[entry + 1] : owners_.size();
  for (size_t at = firstOwners_[entry]; at < end; ++at) {
    Owner owner{packages_[owners_[at] & ~divertedFlag], canonical};
    if ((owners_[at] & divertedFlag) != 0) {
      const auto diversion = std::find_if(diversions_.begin(), diversions_.end(),
                                          [&](const Diversion& each) { return each.to == canonical; });
      if (diversion != diversions_.end()) {
        owner.listedPath = diversion->from;
      }
    }
    result.push_back(std::move(owner));
  }
  std::sort(result.begin(), result.end(),
            [](const Owner& left, const Owner& right) { return left.package < right.package; });
  return result;
}

std::optional<std::string> DebianPackageIndex::recordedSum(const Owner& owner) const {
  const auto package = std::find(packages_.begin(), packages_.end(), owner.package);
  if (package == packages_.end() || !checksumFiles_[package - packages_.begin()]) {
    return std::nullopt;
  }
  const std::optional<std::string> text = vorn::readWholeFile(*checksumFiles_[package - packages_.begin()]);
  if (!text) {
    return std::nullopt;
  }
  // Of two sums for one path, the later stands.
  std::optional<std::string> sum;
  DpkgDatabase::forEachChecksum(*text, [&](std::string_view md5, const std::string& path) {
    if (md5.size() == 32 && !conffiles_.contains(path) && canonicalPath(path) == owner.listedPath) {
      sum = std::string(md5);
    }
  });
  return sum;
}

}  // namespace sorvik
