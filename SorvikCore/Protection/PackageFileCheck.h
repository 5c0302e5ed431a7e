#pragma once
// The code-signature check of this system: an executable is vouched for by
// the installed package that owns it, when its MD5 sum matches the one the
// package recorded. Verdicts: owned and matching → `appleSigned` with the
// package's name; owned but no recorded sum (a configuration file, a
// package without sums) or unreadable → `adHocSigned` with the package's
// name; owned and differing → `brokenSignature(checksumMismatch)`; owned by
// no package → `unsigned_`. A link is judged by the file it leads to. The
// package index is read once and read again only when the package database
// changes, so a scan reads it at most once. Safe from any thread.

#include "SorvikCore/Platform/DebianPackageIndex.h"
#include "SorvikCore/Protection/CodeSignatureCheck.h"

#include <memory>
#include <mutex>
#include <string>

namespace sorvik {

class PackageFileCheck final : public CodeSignatureCheck {
 public:
  static constexpr int32_t checksumMismatch = 1;

  // `root` holds the package database (`<root>/var/lib/dpkg`) and the files
  // it names; "/" is this system.
  explicit PackageFileCheck(std::string root = "/");

  CodeSignatureStatus verdict(const std::string& path, int64_t fileSize) const override;
  // Changes whenever the package database's status file, info folder or
  // diversions change.
  uint64_t generation() const override;

  // The index of the database as it is now.
  std::shared_ptr<const DebianPackageIndex> index() const;

 private:
  std::string root_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const DebianPackageIndex> index_;
  mutable uint64_t indexGeneration_ = 0;
};

}  // namespace sorvik
