#include "VornKit/Utilities/RandomName.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <vector>

namespace vorn {

// Fresh bytes from the kernel for every name: a generator kept in the process
// would be copied into forked children, which would then all pick the same
// names for files in the same folder.
std::string randomNameSuffix(size_t length) {
  static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<unsigned char> bytes(length);
  size_t filled = 0;
  while (filled < length) {
    const ssize_t got = ::getrandom(bytes.data() + filled, length - filled, 0);
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (errno != EINTR) {
      // Only before the kernel's pool is ready: the process, the clock and
      // the time still make a repeated name unlikely.
      const auto fallback = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ULL ^
                            static_cast<uint64_t>(std::clock()) ^ static_cast<uint64_t>(std::time(nullptr));
      for (size_t index = filled; index < length; ++index) {
        bytes[index] = static_cast<unsigned char>(fallback >> (8 * (index % 8)));
      }
      break;
    }
  }
  std::string suffix;
  suffix.reserve(length);
  for (const unsigned char byte : bytes) {
    suffix.push_back(alphabet[byte % (sizeof alphabet - 1)]);
  }
  return suffix;
}

}  // namespace vorn
