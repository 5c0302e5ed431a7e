#include "VornKit/Platform/VornUserDefaults.h"

#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"

#include <cerrno>

namespace vorn {

VornUserDefaults::VornUserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

VornUserDefaults& VornUserDefaults::standard() {
  static VornUserDefaults defaults(velmoraConfigDirectory(applicationName()) / "settings.json");
  return defaults;
}

std::error_code VornUserDefaults::loadIfNeeded() const {
  if (loaded_) {
    return {};
  }
  std::error_code error;
  const auto text = readWholeFile(file_, error);
  if (!text) {
    // Only a path where no file is (or can be) means "nothing saved yet". Any
    // other failure may pass, and starting empty would let the next write
    // replace every saved setting: the file is tried again on the next use.
    if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
      return error;
    }
    loaded_ = true;
    return {};
  }
  auto decoded = json::decode(*text);
  if (decoded && decoded->is_object()) {
    values_ = std::move(*decoded);
    loaded_ = true;
    return {};
  }
  damagedMovedTo_ = moveDamagedFileAside(file_);
  if (!damagedMovedTo_) {
    return std::make_error_code(std::errc::operation_not_permitted);  // not overwritten either
  }
  loaded_ = true;
  return {};
}

std::error_code VornUserDefaults::writeLocked() {
  const std::error_code error = writeFileAtomically(file_, json::encode(values_) + "\n");
  if (!error) {
    writtenChanges_ = changes_;  // what setInMemory stored went with it
  }
  return error;
}

std::optional<nlohmann::json> VornUserDefaults::value(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (loadIfNeeded()) {
    return std::nullopt;
  }
  const auto found = values_.find(key);
  if (found == values_.end()) {
    return std::nullopt;
  }
  return *found;
}

std::optional<std::string> VornUserDefaults::string(std::string_view key) const {
  const auto found = value(key);
  if (!found || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

std::optional<bool> VornUserDefaults::boolean(std::string_view key) const {
  const auto found = value(key);
  if (!found || !found->is_boolean()) {
    return std::nullopt;
  }
  return found->get<bool>();
}

std::optional<double> VornUserDefaults::number(std::string_view key) const {
  const auto found = value(key);
  if (!found || !found->is_number()) {
    return std::nullopt;
  }
  return found->get<double>();
}

std::error_code VornUserDefaults::set(std::string_view key, nlohmann::json value) {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  if (const auto error = loadIfNeeded()) {
    return error;
  }
  values_[std::string(key)] = std::move(value);
  return writeLocked();
}

std::error_code VornUserDefaults::setInMemory(std::string_view key, nlohmann::json value) {
  std::lock_guard lock(mutex_);
  if (const auto error = loadIfNeeded()) {
    return error;
  }
  values_[std::string(key)] = std::move(value);
  ++changes_;
  return {};
}

std::error_code VornUserDefaults::flush() {
  std::lock_guard writing(writeMutex_);
  std::string text;
  uint64_t changes = 0;
  {
    std::lock_guard lock(mutex_);
    if (changes_ == writtenChanges_) {
      return {};
    }
    changes = changes_;
    text = json::encode(values_) + "\n";
  }
  // Outside mutex_: a reader on another thread does not wait for the disk.
  // A write that failed is tried again by the next flush.
  const std::error_code error = writeFileAtomically(file_, text);
  if (!error) {
    writtenChanges_ = changes;
  }
  return error;
}

std::error_code VornUserDefaults::remove(std::string_view key) {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  if (const auto error = loadIfNeeded()) {
    return error;
  }
  if (values_.erase(std::string(key)) == 0) {
    return {};
  }
  return writeLocked();
}

std::optional<std::filesystem::path> VornUserDefaults::damagedFileMovedTo() const {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  return damagedMovedTo_;
}

}  // namespace vorn
