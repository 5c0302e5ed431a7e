#pragma once
// Verifies the installed files of Debian packages against the MD5 sums the
// packages recorded, the way `debsums -s` does: configuration files are
// left out, a diverted file is checked where it really lies, a missing file
// that dpkg's path-exclude options kept off the disk is no problem, and a
// file whose sum another package records for that path counts as that
// package's. Files are read in parallel (oneTBB) below a root folder, every
// link resolved inside it. Reads only; never throws for a single file.

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik::PackageFileVerifier {

enum class ProblemKind { changed, missing, unreadable };

struct Problem {
  ProblemKind kind;
  std::string path;     // as the package names it, below the root
  std::string package;
  std::string reason;   // for unreadable files: why

  friend bool operator==(const Problem&, const Problem&) = default;
};

struct Summary {
  int64_t filesChecked = 0;
  int64_t bytesRead = 0;
  std::vector<Problem> problems;  // in package order, then in the order of each package's sums
};

// Every package with recorded sums, or only `packages` (by name) when given.
Summary verify(const std::string& root, const std::vector<std::string>& packages = {}, int concurrency = 0);

}  // namespace sorvik::PackageFileVerifier
