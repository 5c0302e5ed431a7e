/*
 * Serves an encoded picture through one interface, from caller-owned memory or from a regular
 * file. A negative descriptor_ marks the memory case, and the reading methods branch on it.
 * Opening a path goes through the same checks as borrowing a descriptor and then adds ownership.
 * Reads advance position_, and a failed file read leaves its reason in error_.
 */
#include "VornKit/Vision/ImageSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vorn {
namespace {

constexpr size_t headBytes = 64;

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace

ImageSource::ImageSource(std::string_view bytes) : bytes_(bytes), size_(static_cast<int64_t>(bytes.size())) {
  head_.assign(bytes.substr(0, headBytes));
}

std::optional<ImageSource> ImageSource::open(const std::filesystem::path& path, std::error_code& error) {
  UniqueDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) {
    error = lastError();
    return std::nullopt;
  }
  std::optional<ImageSource> source = borrow(file.get(), error);
  if (source) {
    // descriptor_ already holds this number; owned_ ties the open file's lifetime to the source.
    source->owned_ = std::move(file);
  }
  return source;
}

std::optional<ImageSource> ImageSource::borrow(int descriptor, std::error_code& error) {
  error.clear();
  struct stat status {};
  // Checking the open descriptor rather than the path ensures that the file examined is the one
  // read.
  if (::fstat(descriptor, &status) != 0) {
    error = lastError();
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    error = std::make_error_code(S_ISDIR(status.st_mode) ? std::errc::is_a_directory
                                                          : std::errc::operation_not_supported);
    return std::nullopt;
  }
  ImageSource source;
  source.descriptor_ = descriptor;
  source.size_ = status.st_size;
  if (!source.readHead()) {
    error = source.error_;
    return std::nullopt;
  }
  return source;
}

bool ImageSource::readHead() {
  head_.resize(headBytes);
  // Shrinks to what was read: a 10-byte file leaves a 10-byte head.
  head_.resize(read(head_.data(), headBytes));
  position_ = 0;
  return !error_;
}

bool ImageSource::seek(int64_t position) {
  // The end itself is allowed; a read there returns 0.
  if (position < 0 || position > size_) {
    return false;
  }
  position_ = position;
  return true;
}

size_t ImageSource::read(void* into, size_t count) {
  if (position_ >= size_) {
    return 0;
  }
  // With size 100 and position 90, a request for 64 becomes 10.
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size_ - position_));
  if (descriptor_ < 0) {
    std::memcpy(into, bytes_.data() + position_, count);
    position_ += static_cast<int64_t>(count);
    return count;
  }
  size_t done = 0;
  auto* target = static_cast<char*>(into);
  while (done < count) {
    // pread takes its offset explicitly, so a borrowed descriptor's own offset stays put. A short
    // read just goes round again.
    const ssize_t got = ::pread(descriptor_, target + done, count - done, position_ + static_cast<int64_t>(done));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Bytes read before the failure still count in the result and the position.
      error_ = lastError();
      break;
    }
    if (got == 0) {
      break;  // shorter than it was when it was opened
    }
    done += static_cast<size_t>(got);
  }
  position_ += static_cast<int64_t>(done);
  return done;
}

std::optional<std::string_view> ImageSource::whole(std::string& storage) {
  if (descriptor_ < 0) {
    return bytes_;
  }
  storage.resize(static_cast<size_t>(size_));
  position_ = 0;
  // A file that has shrunk gives a shorter result, not a failure.
  storage.resize(read(storage.data(), storage.size()));
  if (error_) {
    storage.clear();
    return std::nullopt;
  }
  return std::string_view(storage);
}

}  // namespace vorn
