#pragma once
// Fixture helpers: a temporary folder that removes itself, files written into
// it in one call, and environment variables set for one scope.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik::testing {

// The process's sandbox folder (HOME and the XDG folders point into it).
const std::filesystem::path& sandboxFolder();

class TemporaryFolder {
 public:
  TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

  // Writes `contents` to `relative` (parents created); returns the full path.
  std::filesystem::path writeFile(const std::filesystem::path& relative, std::string_view contents) const;
  std::filesystem::path makeFolder(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

// Sets (or, with nothing, unsets) an environment variable until destroyed.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, std::optional<std::string> value);
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace sorvik::testing
