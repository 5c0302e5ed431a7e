/*
 * Turns the package database into a flat list of checks, hashes the files in parallel and gathers
 * what differs. verify reads the conffiles, diversions and path filters first, then builds the
 * list from each package's sums. The parallel phase only reads those tables and writes one result
 * slot per check. Problems are collected in slot order, so the report does not depend on which
 * thread finished first.
 */
#include "SorvikCore/Platform/PackageFileVerifier.h"

#include "SorvikCore/Platform/DpkgDatabase.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"
#include "VornKit/Utilities/VornChecksum.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace sorvik::PackageFileVerifier {
namespace {

// One file to hash. `package` is an index into verify's list of names, so that a check need not
// carry a copy of the name.
struct Check {
  uint32_t package;
  std::string path;  // as recorded
  std::string md5;
};

std::string withoutArchitecture(std::string_view package) {
  return std::string(package.substr(0, package.find(':')));
}

// Opens `path` for reading with every link resolved inside `root`.
int openInsideRoot(int root, bool rootIsSlash, const std::string& path, int flags) {
  if (rootIsSlash) {
    return ::open(path.c_str(), flags);
  }
  // openat2 rejects stray bits in fields that do not apply, hence the zeroed value.
  // RESOLVE_IN_ROOT keeps absolute links and ".." below the root: under "/mnt", a link to "/etc/x"
  // leads to "/mnt/etc/x".
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
  const std::string relative = path.substr(path.find_first_not_of('/') == std::string::npos
                                               ? path.size()
                                               : path.find_first_not_of('/'));
  return static_cast<int>(::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how));
}

}  // namespace

Summary verify(const std::string& root, const std::vector<std::string>& packages, int concurrency) {
  const std::string admin = DpkgDatabase::adminDirectory(root);
  const std::set<std::string> conffiles =
      DpkgDatabase::parseConffiles(vorn::readWholeFile(vorn::appendingPathComponent(admin, "status")).value_or(""));
  std::map<std::string, DpkgDatabase::Diversion> diversions;
  for (DpkgDatabase::Diversion& diversion : DpkgDatabase::parseDiversions(
           vorn::readWholeFile(vorn::appendingPathComponent(admin, "diversions")).value_or(""))) {
    diversions.insert_or_assign(diversion.from, std::move(diversion));
  }
  const DpkgDatabase::PathFilter filter = DpkgDatabase::readPathFilters(root);

  const std::set<std::string> wanted(packages.begin(), packages.end());
  std::vector<std::string> names;
  std::vector<Check> checks;
  std::unordered_map<std::string, std::vector<std::string>> sumsByPath;  // every package's sums of a path
  for (const DpkgDatabase::InstalledPackage& package : DpkgDatabase::installedPackages(admin)) {
    if (!package.checksumFile) {
      continue;
    }
    const std::vector<DpkgDatabase::ChecksumRecord> sums =
        DpkgDatabase::parseChecksums(vorn::readWholeFile(*package.checksumFile).value_or(""));
    // Recorded before the name filter: when only A is asked for, a file that B installed at A's
    // path must still be found among B's sums.
    for (const DpkgDatabase::ChecksumRecord& sum : sums) {
      sumsByPath[sum.path].push_back(sum.md5);
    }
    // An empty request selects everything; otherwise "libc6" and "libc6:amd64" both select a
    // package listed as "libc6:amd64".
    if (!wanted.empty() && !wanted.contains(package.name) && !wanted.contains(withoutArchitecture(package.name))) {
      continue;
    }
    const auto number = static_cast<uint32_t>(names.size());
    names.push_back(package.name);
    for (const DpkgDatabase::ChecksumRecord& sum : sums) {
      if (conffiles.contains(sum.path)) {
        continue;
      }
      std::string path = sum.path;
      // A path another package (or the administrator) diverted: this
      // package's file lies at the diversion's target.
      if (const auto diverted = diversions.find(path);
          diverted != diversions.end() && diverted->second.package != package.name &&
          diverted->second.package != withoutArchitecture(package.name)) {
        // With x diverted by B to x.distrib, A's x is checked at x.distrib, while B's own x is
        // still checked at x.
        path = diverted->second.to;
      }
      checks.push_back({number, std::move(path), sum.md5});
    }
  }

  const vorn::UniqueDescriptor rootFolder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const bool rootIsSlash = vorn::standardizedPath(root) == "/";
  std::vector<std::optional<Problem>> outcomes(checks.size());
  std::atomic<int64_t> bytesRead = 0;
  // Runs on several threads at once. It writes only outcomes[index], its own slot, and the atomic
  // counter, so it needs no lock. A slot left empty means that the file matched or that its
  // absence is excused.
  const auto verifyOne = [&](size_t index) {
    const Check& check = checks[index];
    const std::string& package = names[check.package];
    // O_NONBLOCK keeps the open from waiting on a FIFO found at a recorded path.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int descriptor = openInsideRoot(rootFolder.get(), rootIsSlash, check.path, flags | O_NOATIME);
    if (descriptor < 0 && errno == EPERM) {  // O_NOATIME needs the file's owner
      descriptor = openInsideRoot(rootFolder.get(), rootIsSlash, check.path, flags);
    }
    const vorn::UniqueDescriptor file(descriptor);
    if (file.get() < 0) {
      const int error = errno;
      // ENOTDIR means that a parent in the path is no folder, so the file is as absent as with
      // ENOENT.
      if (error == ENOENT || error == ENOTDIR) {
        if (!filter.excludes(check.path)) {
          outcomes[index] = Problem{ProblemKind::missing, check.path, package, {}};
        }
      } else {
        outcomes[index] = Problem{ProblemKind::unreadable, check.path, package, std::strerror(error)};
      }
      return;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
      outcomes[index] = Problem{ProblemKind::unreadable, check.path, package, "not a regular file"};
      return;
    }
    std::string actual;
    // An exception leaving the parallel_for body would cancel the remaining work, so a failed read
    // becomes a problem of this one file.
    try {
      actual = vorn::VornChecksum::md5(file.get(), 262'144);
    } catch (const std::exception& failure) {
      outcomes[index] = Problem{ProblemKind::unreadable, check.path, package, failure.what()};
      return;
    }
    // Relaxed order is enough for a sum: parallel_for returns only when its tasks are done, and
    // the total is loaded after that.
    bytesRead.fetch_add(status.st_size, std::memory_order_relaxed);
    if (actual == check.md5) {
      return;
    }
    const auto others = sumsByPath.find(check.path);
    if (others != sumsByPath.end() &&
        std::find(others->second.begin(), others->second.end(), actual) != others->second.end()) {
      return;  // the file another package installed at this path
    }
    outcomes[index] = Problem{ProblemKind::changed, check.path, package, {}};
  };

  const int threads = concurrency > 0 ? concurrency
                                      : static_cast<int>(tbb::global_control::active_value(
                                            tbb::global_control::max_allowed_parallelism));
  // The limit lasts as long as this object, until verify returns. oneTBB applies the smallest
  // limit in force, so a large `concurrency` cannot lift a lower one set elsewhere in the process.
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(std::max(1, threads)));
  tbb::parallel_for(tbb::blocked_range<size_t>(0, checks.size(), 16), [&](const tbb::blocked_range<size_t>& range) {
    for (size_t index = range.begin(); index != range.end(); ++index) {
      verifyOne(index);
    }
  });

  Summary summary;
  summary.filesChecked = static_cast<int64_t>(checks.size());
  summary.bytesRead = bytesRead.load();
  for (std::optional<Problem>& outcome : outcomes) {
    if (outcome) {
      summary.problems.push_back(*std::move(outcome));
    }
  }
  return summary;
}

}  // namespace sorvik::PackageFileVerifier
