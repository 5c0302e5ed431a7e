#pragma once
// Where the decoders read an encoded picture from: bytes in memory, or a
// regular file read piece by piece as a decoder asks, so that a large file
// is never held whole unless its format needs that. Internal to the kit; one
// source per decode, one thread.

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn {

class ImageSource {
 public:
  explicit ImageSource(std::string_view bytes);
  // The file at `path` (a final link followed) when it is a regular file;
  // otherwise nothing, with the reason in `error`. Opened without blocking,
  // so a FIFO named like a picture cannot hold the caller.
  static std::optional<ImageSource> open(const std::filesystem::path& path, std::error_code& error);
  // An open file the caller keeps open, read from its start whatever its
  // offset (which is left alone).
  static std::optional<ImageSource> borrow(int descriptor, std::error_code& error);

  ImageSource(ImageSource&&) noexcept = default;
  ImageSource& operator=(ImageSource&&) noexcept = default;

  int64_t size() const { return size_; }
  int64_t position() const { return position_; }
  // False beyond the end.
  bool seek(int64_t position);
  // Up to `count` bytes from the position (fewer at the end); 0 also after
  // a read error, which error() then holds.
  size_t read(void* into, size_t count);
  const std::error_code& error() const { return error_; }

  // The first bytes (up to 64) by which a format is told.
  std::string_view head() const { return head_; }
  // The whole content: the bytes themselves, or the file read into
  // `storage`; nothing when a read fails.
  std::optional<std::string_view> whole(std::string& storage);

 private:
  ImageSource() = default;
  bool readHead();

  std::string_view bytes_;  // in memory, when there is no file
  UniqueDescriptor owned_;
  int descriptor_ = -1;
  int64_t size_ = 0;
  int64_t position_ = 0;
  std::string head_;
  std::error_code error_;
};

}  // namespace vorn
