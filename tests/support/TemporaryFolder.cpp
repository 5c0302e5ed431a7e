/*
 * Makes fixture folders inside the process's sandbox and swaps environment variables, both undone
 * by destructors. The sandbox path has to be set before the first folder is made, which the test
 * program's main does. Failures in setting up a folder throw, those in removing it are ignored.
 */
#include "support/TemporaryFolder.h"

#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace sorvik::testing {

TemporaryFolder::TemporaryFolder() {
  // mkdtemp replaces the X's in place, so this buffer ends up holding the real name.
  std::string pattern = (sandboxFolder() / "fixture-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  // Fixtures may leave folders without write permission behind.
  for (auto entry = std::filesystem::recursive_directory_iterator(path_, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    // Rights are added before the iterator steps on, so a folder of mode 0000 can still be
    // entered. is_directory follows links; without the second test a link's target, perhaps
    // outside the fixture, would be changed.
    if (entry->is_directory(error) && !entry->is_symlink(error)) {
      std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
    }
  }
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path TemporaryFolder::writeFile(const std::filesystem::path& relative,
                                                 std::string_view contents) const {
  const auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream stream(full, std::ios::binary | std::ios::trunc);
  stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // Also catches a failed open, after which write does nothing.
  if (!stream) {
    throw std::runtime_error("cannot write " + full.string());
  }
  return full;
}

std::filesystem::path TemporaryFolder::makeFolder(const std::filesystem::path& relative) const {
  const auto full = path_ / relative;
  std::filesystem::create_directories(full);
  return full;
}

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value)
    : name_(std::move(name)) {
  // Copied, since setenv may invalidate getenv's pointer. A variable set to empty stays distinct
  // from an unset one.
  if (const char* previous = ::getenv(name_.c_str()); previous != nullptr) {
    previous_ = previous;
  }
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

// Scopes on one variable must end in reverse order.
ScopedEnvironment::~ScopedEnvironment() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace sorvik::testing
