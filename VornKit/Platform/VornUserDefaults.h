#pragma once
// The per-user key-value store of an application (what other platforms call
// user defaults): one JSON object in "<config home>/Velmora/<application>/
// settings.json", keys as reverse-DNS strings ("com.velmora.preferredLanguage").
// The file is read once, kept in memory and written back atomically on every
// change. A missing file starts an empty store; a file that cannot be read is
// tried again on the next use and is never overwritten meanwhile. A damaged
// file is moved aside, never silently overwritten.
// Safe to use from any thread.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn {

class VornUserDefaults {
 public:
  explicit VornUserDefaults(std::filesystem::path file);

  // The running application's store (see applicationName()); its file is
  // fixed on first use.
  static VornUserDefaults& standard();

  const std::filesystem::path& file() const { return file_; }

  // Nothing while the file cannot be read.
  std::optional<nlohmann::json> value(std::string_view key) const;
  // The value when it is a string.
  std::optional<std::string> string(std::string_view key) const;
  // The value when it is a boolean.
  std::optional<bool> boolean(std::string_view key) const;
  // The value when it is a number.
  std::optional<double> number(std::string_view key) const;

  // Stores the value and writes the file; the error of a failed write is
  // returned and the value stays set in memory for this run. While the file
  // cannot be read (or a damaged one cannot be moved aside) nothing is stored
  // or written, and that error is returned.
  std::error_code set(std::string_view key, nlohmann::json value);
  std::error_code remove(std::string_view key);

  // Where a damaged file was moved when it was loaded, if it was.
  std::optional<std::filesystem::path> damagedFileMovedTo() const;

 private:
  // Reads the file unless it was read; the error when it could not be.
  std::error_code loadIfNeeded() const;
  std::error_code writeLocked() const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable nlohmann::json values_ = nlohmann::json::object();
  mutable std::optional<std::filesystem::path> damagedMovedTo_;
};

}  // namespace vorn
