#pragma once
// Reads the few files the application engines look into (property lists,
// executable headers, Flatpak metadata, desktop entries) without marking
// them as accessed where the system allows it (O_NOATIME: the file's owner
// or a privileged process), so that looking at an application is not taken
// for using it when its last use is read from access times. Links are
// followed (bundles link inside themselves); anything but a regular file is
// refused without waiting on it. Safe from any thread.

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <cstddef>
#include <optional>
#include <string>

namespace sorvik::QuietFileReader {

// The regular file at `path`, opened for reading in this way; owns nothing
// when it cannot be opened or is no regular file. For readers that read
// here and there in a file (an AppImage's image).
vorn::UniqueDescriptor open(const std::string& path);

// Up to `count` bytes from the start of the file in one read; nothing when
// the file cannot be opened or read or gives no data.
std::optional<std::string> readHead(const std::string& path, size_t count);

// The whole file when it holds at most `maximumBytes`; nothing otherwise.
std::optional<std::string> readSmallFile(const std::string& path, size_t maximumBytes = 4 << 20);

}  // namespace sorvik::QuietFileReader
