#include "SorvikCore/Platform/DebianPackageIndex.h"

#include "SorvikCore/Platform/DpkgDatabase.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <numeric>
#include <set>
#include <unordered_map>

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

// A path split at its last slash: "/usr/bin/ls" → "/usr/bin" and "ls"; a
// path right under the root ("/etc", "/.") has the empty folder.
std::pair<std::string_view, std::string_view> folderAndName(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return {std::string_view(), path};
  }
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// Reads the file lists line by line into rows (one per listed path, each
// folder's text once), moves the diverted ones, then sorts and merges them
// into the index's flat lists, each made once at its size. The rows take a
// fraction of what a table keyed by whole paths took while reading.
class DebianPackageIndexBuilder {
 public:
  explicit DebianPackageIndexBuilder(DebianPackageIndex& index) : index_(index) {}

  // `path` (canonical) belongs to `package`.
  void add(std::string_view path, uint32_t package) {
    const auto [folder, name] = folderAndName(path);
    if (name.size() > maxNameBytes) {
      return;  // no file can have such a name
    }
    rows_.push_back(Row{folderNumber(folder), addName(name), package, false});
  }

  // What other packages than `package` (every package, for ":") ship at
  // `from` lies at `to` (both canonical).
  void divert(std::string_view from, std::string_view to, const std::string& package) {
    const auto [fromFolder, fromName] = folderAndName(from);
    const auto found = folderNumbers_.find(std::string(fromFolder));
    if (found == folderNumbers_.end()) {
      return;
    }
    const uint32_t fromNumber = found->second;  // the table may grow below
    const auto [toFolder, toName] = folderAndName(to);
    std::optional<Row> target;
    for (Row& row : rows_) {
      if (row.folder != fromNumber || nameOf(row.name) != fromName ||
          (package != ":" && index_.packages_[row.package] == package)) {
        continue;
      }
      if (!target) {
        target = Row{folderNumber(toFolder), addName(toName), 0, true};
      }
      row.folder = target->folder;
      row.name = target->name;
      row.diverted = true;
    }
  }

  void finish() {
    // The folders in text order, and each row's folder by that order.
    std::vector<uint32_t> byText(folderTexts_.size());
    std::iota(byText.begin(), byText.end(), 0U);
    std::sort(byText.begin(), byText.end(),
              [&](uint32_t left, uint32_t right) { return *folderTexts_[left] < *folderTexts_[right]; });
    std::vector<uint32_t> rank(folderTexts_.size());
    std::string& text = index_.text_;
    for (uint32_t position = 0; position < byText.size(); ++position) {
      rank[byText[position]] = position;
      const std::string& folder = *folderTexts_[byText[position]];
      index_.folders_.push_back({static_cast<uint32_t>(text.size()), static_cast<uint32_t>(folder.size())});
      text += folder;
    }
    folderNumbers_.clear();
    folderTexts_.clear();
    for (Row& row : rows_) {
      row.folder = rank[row.folder];
    }
    std::sort(rows_.begin(), rows_.end(), [&](const Row& left, const Row& right) {
      if (left.folder != right.folder) {
        return left.folder < right.folder;
      }
      if (const int order = nameOf(left.name).compare(nameOf(right.name)); order != 0) {
        return order < 0;
      }
      return left.package < right.package;
    });
    // The lists' lengths first, so that each is made once at its size.
    size_t paths = 0;
    size_t records = 0;
    size_t nameBytes = 0;
    for (size_t at = 0; at < rows_.size(); ++at) {
      const bool samePath = at > 0 && samePathAs(rows_[at - 1], rows_[at]);
      if (!samePath) {
        ++paths;
        nameBytes += rows_[at].name.length;
      }
      if (!samePath || rows_[at - 1].package != rows_[at].package) {
        ++records;
      }
    }
    text.reserve(text.size() + nameBytes);
    index_.entries_.reserve(paths);
    index_.records_.reserve(records);
    for (size_t at = 0; at < rows_.size(); ++at) {
      const Row& row = rows_[at];
      const bool samePath = at > 0 && samePathAs(rows_[at - 1], row);
      if (!samePath) {
        const std::string_view name = nameOf(row.name);
        index_.entries_.push_back({row.folder,
                                   {static_cast<uint32_t>(text.size()), static_cast<uint32_t>(name.size())},
                                   static_cast<uint32_t>(index_.records_.size())});
        text += name;
      }
      if (samePath && rows_[at - 1].package == row.package) {
        index_.records_.back().diverted = index_.records_.back().diverted || row.diverted;
      } else {
        index_.records_.push_back({row.package, row.diverted});
      }
    }
    rows_ = {};
    nameBlocks_.clear();
    index_.folders_.shrink_to_fit();
  }

 private:
  struct Row {
    uint32_t folder = 0;
    DebianPackageIndex::Span name;  // in `nameBlocks_`
    uint32_t package = 0;
    bool diverted = false;
  };

  uint32_t folderNumber(std::string_view folder) {
    const auto [found, added] =
        folderNumbers_.try_emplace(std::string(folder), static_cast<uint32_t>(folderTexts_.size()));
    if (added) {
      folderTexts_.push_back(&found->first);
    }
    return found->second;
  }

  DebianPackageIndex::Span addName(std::string_view name) {
    if (nameBlocks_.empty() || nameBlockUsed_ + name.size() > nameBlockBytes) {
      nameBlocks_.push_back(std::make_unique<char[]>(nameBlockBytes));
      nameBlockUsed_ = 0;
    }
    std::copy(name.begin(), name.end(), nameBlocks_.back().get() + nameBlockUsed_);
    const DebianPackageIndex::Span span{
        static_cast<uint32_t>((nameBlocks_.size() - 1) * nameBlockBytes + nameBlockUsed_),
        static_cast<uint32_t>(name.size())};
    nameBlockUsed_ += name.size();
    return span;
  }

  std::string_view nameOf(DebianPackageIndex::Span span) const {
    return {nameBlocks_[span.offset / nameBlockBytes].get() + span.offset % nameBlockBytes, span.length};
  }

  bool samePathAs(const Row& left, const Row& right) const {
    return left.folder == right.folder && nameOf(left.name) == nameOf(right.name);
  }

  DebianPackageIndex& index_;
  std::unordered_map<std::string, uint32_t> folderNumbers_;
  std::vector<const std::string*> folderTexts_;  // the keys above, by number
  // The rows and the names as they are read, in blocks: a list grown by
  // doubling would hold its old and its new room at once, several MiB each.
  static constexpr size_t nameBlockBytes = size_t{1} << 16;
  static constexpr size_t maxNameBytes = 4096;
  std::vector<std::unique_ptr<char[]>> nameBlocks_;
  size_t nameBlockUsed_ = 0;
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
      DpkgDatabase::parseConffiles(readText(vorn::appendingPathComponent(admin, "status")).value_or(""));

  DebianPackageIndexBuilder builder(*index);
  for (DpkgDatabase::InstalledPackage& package : DpkgDatabase::installedPackages(admin)) {
    const auto number = static_cast<uint32_t>(index->packages_.size());
    index->packages_.push_back(std::move(package.name));
    index->checksumFiles_.push_back(std::move(package.checksumFile));
    // Line by line: one package may list tens of thousands of files.
    DpkgDatabase::forEachListedPath(readText(package.listFile).value_or(""), [&](std::string_view path) {
      builder.add(index->canonicalPath(path), number);
    });
  }

  // A diverted path holds the diverting package's file; the others' file of
  // that name lies at the diversion's target.
  for (const DpkgDatabase::Diversion& diversion :
       DpkgDatabase::parseDiversions(readText(vorn::appendingPathComponent(admin, "diversions")).value_or(""))) {
    Diversion canonical{index->canonicalPath(diversion.from), index->canonicalPath(diversion.to)};
    builder.divert(canonical.from, canonical.to, diversion.package);
    index->diversions_.push_back(std::move(canonical));
  }
  builder.finish();
  return index;
}

const DebianPackageIndex::Entry* DebianPackageIndex::entryOf(std::string_view path) const {
  const auto [folder, name] = folderAndName(path);
  const auto folderAt = std::lower_bound(folders_.begin(), folders_.end(), folder,
                                         [&](const Span& span, std::string_view text) { return textOf(span) < text; });
  if (folderAt == folders_.end() || textOf(*folderAt) != folder) {
    return nullptr;
  }
  const auto number = static_cast<uint32_t>(folderAt - folders_.begin());
  const auto entryAt = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(number, name),
                                        [&](const Entry& entry, const std::pair<uint32_t, std::string_view>& key) {
                                          return entry.folder != key.first ? entry.folder < key.first
                                                                           : textOf(entry.name) < key.second;
                                        });
  if (entryAt == entries_.end() || entryAt->folder != number || textOf(entryAt->name) != name) {
    return nullptr;
  }
  return &*entryAt;
}

std::vector<DebianPackageIndex::Owner> DebianPackageIndex::owners(std::string_view path) const {
  std::vector<Owner> result;
  const std::string canonical = canonicalPath(path);
  const Entry* entry = entryOf(canonical);
  if (entry == nullptr) {
    return result;
  }
  const size_t end = entry + 1 < entries_.data() + entries_.size() ? entry[1].firstRecord : records_.size();
  for (size_t at = entry->firstRecord; at < end; ++at) {
    const Record& record = records_[at];
    Owner owner{packages_[record.package], canonical};
    if (record.diverted) {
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
  const std::optional<std::string> text = readText(*checksumFiles_[package - packages_.begin()]);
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
