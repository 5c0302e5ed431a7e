#pragma once
// SquashFS images (version 4.0) made in memory with libsquashfs's writing
// parts, as an image tool lays them out: the files' data blocks (each
// compressed where that makes it smaller, a file's last part packed with
// others' into a shared fragment block), then the inode table, the
// directory table, the fragment table and the ID table, in the end padded
// to 4 KiB. And AppImages of type 2 around them: a small ELF header whose
// section header table ends where the image starts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::testing {

struct SquashfsEntry {
  enum class Kind { file, link, folder };
  std::string path;  // inside the image, without a leading "/": "usr/share/icons/tool.png"
  Kind kind = Kind::file;
  std::string contents;  // a file's bytes, a link's target
};

struct SquashfsOptions {
  // The compressor the image names (and compresses with): "gzip", "xz" or "zstd".
  std::string compressor = "gzip";
  // Nothing compressed, the compressor still named: every structure lies
  // in the image as it is read (for tests that damage one).
  bool stored = false;
  size_t blockSize = 128 * 1024;
};

// The image of `entries`; the folders on their way are made as needed,
// every entry owned by root. Throws std::runtime_error, naming the step,
// where the library refuses one.
std::string squashfsImage(const std::vector<SquashfsEntry>& entries, const SquashfsOptions& options = {});

// An AppImage holding `image`: the ELF header of an x86-64 program marked
// as an AppImage of `type`, three empty section headers, then `image`.
std::string appImage(std::string_view image, int type = 2);

// Where appImage puts the image.
constexpr size_t appImageOffset = 64 + 3 * 64;

}  // namespace sorvik::testing
