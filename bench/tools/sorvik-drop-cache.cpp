// sorvik-drop-cache PATH...
//
// Evicts the contents of every regular file under each PATH from the page
// cache (posix_fadvise POSIX_FADV_DONTNEED after a data sync), so that the
// next read comes from the disk. Needs no privileges and touches no other
// file on the machine, unlike writing to /proc/sys/vm/drop_caches. Links are
// not followed.

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>

namespace {

long evicted = 0;
long failed = 0;

int evict(const char* path, const struct stat* status, int kind, struct FTW*) {
  if (kind != FTW_F || !S_ISREG(status->st_mode)) {
    return 0;
  }
  const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) {
    ++failed;
    return 0;
  }
  // Dirty pages cannot be dropped: write them back first.
  ::fdatasync(descriptor);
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
  if (argc < 2) {
    std::fputs("usage: sorvik-drop-cache PATH...\n", stderr);
    return 2;
  }
  for (int index = 1; index < argc; ++index) {
    if (::nftw(argv[index], evict, 64, FTW_PHYS | FTW_MOUNT) != 0) {
      std::perror(argv[index]);
      return 1;
    }
  }
  if (failed > 0) {
    std::fprintf(stderr, "sorvik-drop-cache: %ld files evicted, %ld could not be\n", evicted, failed);
  }
  return 0;
}
