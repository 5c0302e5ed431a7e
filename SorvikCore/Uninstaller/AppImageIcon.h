#pragma once
// An AppImage's own icon, read from the image it carries without mounting
// or running it. An AppImage of type 2 is an ELF program (its runtime)
// followed by a SquashFS image, which starts where the ELF file ends, after
// its section header table; the icon is the file ".DirIcon" at the image's
// root, most often a symbolic link to the icon's file elsewhere in the image.
//
// Links are followed inside the image only, and only a few: a target that
// begins with "/", or climbs above the image's root, names a file of the
// machine that mounts the image, which is never read here. An AppImage of
// type 1 (an ISO 9660 image) is not read. The icon's bytes are handed over
// as they are (a PNG or an SVG picture, as the image holds it); the image
// is read without marking the AppImage as accessed (QuietFileReader), so
// that looking at its icon is not taken for using it. Safe from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik::AppImageIcon {

// The largest icon read; any icon a desktop draws is far smaller.
inline constexpr size_t largestIconBytes = size_t{4} << 20;

enum class Outcome {
  read,             // `bytes` holds the icon
  notAnAppImage,    // cannot be opened, not an ELF file, or no SquashFS image where the ELF file ends
  isoImage,         // an AppImage of type 1: not read
  unreadableImage,  // the image is damaged, or compressed in a way this build does not read
  noIcon,           // no ".DirIcon", or it (or where it links) is no regular file
  linkOutside,      // ".DirIcon" links out of the image
  tooManyLinks,     // links follow links beyond the bound (or round in a loop)
  tooLarge,         // the icon is larger than the bound given
};

struct Reading {
  Outcome outcome = Outcome::notAnAppImage;
  std::string bytes;
};

Reading read(const std::string& appImagePath, size_t maximumBytes = largestIconBytes);

// Where the image starts in an AppImage whose first bytes (at least its ELF
// header: 52 bytes for 32-bit programs, 64 for 64-bit ones) are `head`: the
// end of the ELF file's section header table. Nothing for bytes that are
// no ELF header. Pure.
std::optional<uint64_t> imageOffset(std::string_view head);

// Whether the ELF header `head` marks an AppImage of type 1. Pure.
bool isIsoAppImage(std::string_view head);

}  // namespace sorvik::AppImageIcon
