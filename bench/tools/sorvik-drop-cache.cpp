// sorvik-drop-cache PATH...: evicts files from the page cache (see the
// description below).

#include "ToolArguments.h"

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace {

// Walks each operand with nftw, which hands the entries it meets to evict. That callback syncs and
// drops one regular file at a time and records the outcome in two file-scope counters, because
// nftw offers no argument for passing state through. main reads the counters once the walks are
// over and prints them only if a file failed.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-drop-cache",
    .usage = "PATH...",
    .description =
        "Evicts the contents of every regular file under each PATH from the page cache (posix_fadvise\n"
        "POSIX_FADV_DONTNEED after a data sync), so that the next read comes from the disk. Needs no\n"
        "privileges and touches no other file on the machine, unlike writing to /proc/sys/vm/drop_caches.\n"
        "Links are not followed. Exits 1 when a PATH cannot be walked (named on standard error with the\n"
        "reason), 2 on a usage error; files that could not be evicted are counted on standard error.\n",
    .minimumOperands = 1,
};

long evicted = 0;
long failed = 0;

// Returning 0 keeps nftw walking, so a file that fails is counted and passed over.
int evict(const char* path, const struct stat* status, int kind, struct FTW*) {
  if (kind != FTW_F || !S_ISREG(status->st_mode)) {
    return 0;
  }
  // O_NONBLOCK keeps the open from hanging if the path has become a FIFO since nftw examined it.
  const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) {
    ++failed;
    return 0;
  }
  // Dirty pages cannot be dropped: write them back first.
  ::fdatasync(descriptor);
  // Offset 0 with length 0 covers the file to its end.
  if (::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) == 0) {
    ++evicted;
  } else {
    ++failed;
  }
  ::close(descriptor);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  for (const std::string& path : arguments.operands()) {
    // evict returns 0 on every path, so a nonzero result is nftw's own failure. FTW_MOUNT keeps
    // the walk on the operand's file system.
    if (::nftw(path.c_str(), evict, 64, FTW_PHYS | FTW_MOUNT) != 0) {
      arguments.report(path, std::generic_category().message(errno));
      return 1;
    }
  }
  if (failed > 0) {
    std::fprintf(stderr, "sorvik-drop-cache: %ld files evicted, %ld could not be\n", evicted, failed);
  }
  return 0;
}
