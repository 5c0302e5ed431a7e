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

void VornUserDefaults::loadIfNeeded() const {
  if (loaded_) {
    return;
  }
  loaded_ = true;
  std::error_code error;
  const auto text = readWholeFile(file_, error);
  if (!text) {
    return;  // missing or unreadable: starts empty
  }
  auto decoded = json::decode(*text);
  if (decoded && decoded->is_object()) {
    values_ = std::move(*decoded);
    return;
  }
  damagedMovedTo_ = moveDamagedFileAside(file_);
}

std::error_code VornUserDefaults::writeLocked() const {
  return writeFileAtomically(file_, json::encode(values_) + "\n");
}

std::optional<nlohmann::json> VornUserDefaults::value(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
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
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  values_[std::string(key)] = std::move(value);
  return writeLocked();
}

std::error_code VornUserDefaults::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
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
