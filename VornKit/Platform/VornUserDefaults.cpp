#include "VornKit/Platform/VornUserDefaults.h"

#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

namespace vorn {
namespace {

// The keys of a text that holds an object but is damaged somewhere inside
// it, each key read on its own: those whose name or value is damaged are
// left out and counted in `leftOut`. A key written twice counts by its last
// writing, as a plain read takes it: damaged there, it is left out. Nothing
// when the text does not hold an object cut cleanly at its top level.
std::optional<nlohmann::json> readableKeys(std::string_view text, size_t& leftOut) {
  const std::optional<std::vector<json::MemberText>> members = json::memberTexts(text);
  if (!members) {
    return std::nullopt;
  }
  nlohmann::json values = nlohmann::json::object();
  std::vector<std::string> damagedKeys;
  size_t damagedNames = 0;
  for (const json::MemberText& member : *members) {
    const std::optional<nlohmann::json> key = json::decode(member.key);
    if (!key || !key->is_string()) {
      ++damagedNames;
      continue;
    }
    const std::string& name = key->get_ref<const std::string&>();
    std::optional<nlohmann::json> value = json::decode(member.value, 1);
    if (!value) {
      values.erase(name);
      if (std::find(damagedKeys.begin(), damagedKeys.end(), name) == damagedKeys.end()) {
        damagedKeys.push_back(name);
      }
      continue;
    }
    std::erase(damagedKeys, name);
    values[name] = std::move(*value);
  }
  leftOut = damagedNames + damagedKeys.size();
  return values;
}

struct InstalledCheck {
  std::mutex mutex;
  std::shared_ptr<const VornUserDefaults::DestinationCheck> check;
};

InstalledCheck& installedCheck() {
  static InstalledCheck installed;
  return installed;
}

// Without a rule of the application's: the file is written in its own
// folder (however that folder is reached), never through a link at its
// name into another file.
std::error_code judgeWithoutRule(const std::filesystem::path& file) {
  struct stat entry {};
  struct stat target {};
  if (::lstat(file.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) && ::stat(file.c_str(), &target) == 0 &&
      S_ISREG(target.st_mode)) {
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
  }
  return {};
}

}  // namespace

void VornUserDefaults::setDestinationCheck(DestinationCheck check) {
  InstalledCheck& installed = installedCheck();
  std::lock_guard lock(installed.mutex);
  installed.check = check ? std::make_shared<const DestinationCheck>(std::move(check)) : nullptr;
}

VornUserDefaults::VornUserDefaults(std::filesystem::path file, DestinationCheck check)
    : file_(std::move(file)), check_(std::move(check)) {}

std::error_code VornUserDefaults::judge(const std::filesystem::path& destination) const {
  if (check_) {
    return check_(file_, destination);
  }
  std::shared_ptr<const DestinationCheck> installed;
  {
    InstalledCheck& process = installedCheck();
    std::lock_guard lock(process.mutex);
    installed = process.check;
  }
  return installed ? (*installed)(file_, destination) : judgeWithoutRule(file_);
}

VornUserDefaults& VornUserDefaults::standard() {
  static VornUserDefaults defaults(ownFolderPath(OwnFolder::applicationConfiguration) / "settings.json");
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
  size_t leftOut = 0;
  if (std::optional<nlohmann::json> readable = readableKeys(*text, leftOut)) {
    values_ = std::move(*readable);
    damagedKeysLeftOut_ = leftOut;
    damagedFileInPlace_ = true;
    loaded_ = true;
    // The keys that could be read take the file's place now, a copy of it
    // kept: read again, the file is whole and is not copied again. Should
    // that fail, the next write tries it again, and the keys count
    // meanwhile.
    (void)writeText(json::encode(values_) + "\n", damagedMovedTo_);
    return {};
  }
  damagedMovedTo_ = moveDamagedFileAside(file_);
  if (!damagedMovedTo_) {
    return std::make_error_code(std::errc::operation_not_permitted);  // not overwritten either
  }
  loaded_ = true;
  return {};
}

std::error_code VornUserDefaults::writeText(const std::string& text,
                                            std::optional<std::filesystem::path>& keptAside) const {
  // Judged where it lands, and written there: a link changed after the
  // judgement does not take the write elsewhere.
  const std::filesystem::path destination = writtenPlace(file_.native());
  if (const std::error_code refusal = judge(destination)) {
    return refusal;
  }
  if (!damagedFileInPlace_) {
    return writeFileAtomically(destination, text);
  }
  // The copy is kept once the new text is on the disk, right before it takes
  // the file's place (where a link leads, if the file is reached through
  // one); a write that fails after that takes the copy away again, so that
  // the next one keeps a single copy.
  std::optional<std::filesystem::path> kept;
  AtomicWriteOptions options;
  options.beforeReplacing = [&kept](const std::filesystem::path& destination) {
    std::error_code error;
    kept = keepDamagedFileCopy(destination, error);
    return error;
  };
  const std::error_code error = writeFileAtomically(destination, text, options);
  if (error) {
    if (kept) {
      ::unlink(kept->c_str());
    }
    return error;
  }
  damagedFileInPlace_ = false;
  keptAside = std::move(kept);
  return {};
}

std::error_code VornUserDefaults::writeLocked() {
  const std::error_code error = writeText(json::encode(values_) + "\n", damagedMovedTo_);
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
  std::optional<std::filesystem::path> keptAside;
  const std::error_code error = writeText(text, keptAside);
  if (!error) {
    writtenChanges_ = changes;
  }
  if (keptAside) {
    std::lock_guard lock(mutex_);
    damagedMovedTo_ = std::move(keptAside);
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

size_t VornUserDefaults::damagedKeysLeftOut() const {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  return damagedKeysLeftOut_;
}

}  // namespace vorn
