/*
 * Judges an executable by the Debian package database under one root. A verdict fetches the index,
 * looks up the file's owners by its resolved path and then by the path as given, hashes the file
 * and compares the sum with those the owners recorded. The index is shared behind a mutex and kept
 * with a stamp of the database's files, which decides when it is read again.
 */
#include "SorvikCore/Protection/PackageFileCheck.h"

#include "SorvikCore/Models/ValueHashing.h"
#include "SorvikCore/Platform/DpkgDatabase.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UniqueDescriptor.h"
#include "VornKit/Utilities/VornChecksum.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace sorvik {
namespace {

// Nanoseconds since the epoch: 5 s and 7 ns give 5,000,000,007. A path that cannot be examined
// counts as 0, so a file that appears later changes the stamp too.
uint64_t modificationStamp(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return 0;
  }
  return static_cast<uint64_t>(status.st_mtim.tv_sec) * 1'000'000'000ULL +
         static_cast<uint64_t>(status.st_mtim.tv_nsec);
}

// `path` as the database inside `root` names it, or nothing when it lies
// outside the root.
std::optional<std::string> insideRoot(const std::string& root, const std::string& path) {
  // Cutting the root's length here would turn "/usr/bin/ls" into "usr/bin/ls", which is no longer
  // absolute.
  if (root == "/") {
    return path;
  }
  if (!vorn::pathLiesUnder(path, root) || path.size() == root.size()) {
    return std::nullopt;
  }
  return path.substr(root.size());
}

std::optional<std::string> md5OfFile(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type is checked on the
  // open descriptor, so the file examined is the one hashed.
  const vorn::UniqueDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat status {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  try {
    return vorn::VornChecksum::md5(file.get(), 262'144);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

PackageFileCheck::PackageFileCheck(std::string root) : root_(vorn::standardizedPath(root)) {
  if (root_.empty()) {
    root_ = "/";
  }
}

uint64_t PackageFileCheck::generation() const {
  const std::string admin = DpkgDatabase::adminDirectory(root_);
  ValueHasher hasher;
  hasher.combine(modificationStamp(vorn::appendingPathComponent(admin, "status")),
                 modificationStamp(vorn::appendingPathComponent(admin, "info")),
                 modificationStamp(vorn::appendingPathComponent(admin, "diversions")));
  return hasher.value();
}

std::shared_ptr<const DebianPackageIndex> PackageFileCheck::index() const {
  // Taken before the read: if the database changes while it is being read, the older stamp stays
  // with the index and a later call reads it again.
  const uint64_t current = generation();
  const std::lock_guard lock(mutex_);
  if (index_ == nullptr || indexGeneration_ != current) {
    index_ = DebianPackageIndex::read(root_);
    indexGeneration_ = current;
  }
  return index_;
}

CodeSignatureStatus PackageFileCheck::verdict(const std::string& path, int64_t /*fileSize*/) const {
  const std::shared_ptr<const DebianPackageIndex> packages = index();
  // What runs is the file a link leads to; the database may name either.
  const std::optional<std::string> resolved = vorn::realPath(path);
  std::vector<DebianPackageIndex::Owner> owners;
  std::string fileToRead = path;
  if (resolved) {
    if (const std::optional<std::string> inside = insideRoot(root_, *resolved)) {
      owners = packages->owners(*inside);
      fileToRead = *resolved;
    }
  }
  // With "/bin" a link to "/usr/bin", "/bin/ls" resolves to "/usr/bin/ls" while the database may
  // list "/bin/ls". The resolved file is still the one hashed.
  if (owners.empty()) {
    if (const std::optional<std::string> inside = insideRoot(root_, path)) {
      owners = packages->owners(*inside);
    }
  }
  if (owners.empty()) {
    return CodeSignatureStatus::unsigned_();
  }
  // The file's sum first: the owners' recorded sums are read from their
  // packages' lists of sums, and a folder (owned by many) has none.
  const std::optional<std::string> actual = md5OfFile(fileToRead);
  if (!actual) {
    return CodeSignatureStatus::adHocSigned(std::string(owners.front().package));
  }
  bool anySum = false;
  // One matching owner is enough. If one owner has no sum and the other's differs, the verdict is
  // brokenSignature.
  for (const DebianPackageIndex::Owner& owner : owners) {
    if (const std::optional<std::string> recorded = packages->recordedSum(owner)) {
      if (*recorded == *actual) {
        return CodeSignatureStatus::appleSigned(std::string(owner.package));
      }
      anySum = true;
    }
  }
  if (!anySum) {
    return CodeSignatureStatus::adHocSigned(std::string(owners.front().package));
  }
  return CodeSignatureStatus::brokenSignature(checksumMismatch);
}

}  // namespace sorvik
