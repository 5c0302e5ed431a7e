#include "VornKit/System/VornAppLogger.h"

#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/System/SecretRedaction.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/Iso8601.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/Uuid.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace vorn {
namespace {

std::string fileStem(std::string_view appName) {
  std::string stem = unicode::lowercased(appName);
  std::replace(stem.begin(), stem.end(), ' ', '-');
  return stem;
}

SystemLogMirror::Type mirrorType(VornLogLevel level) {
  switch (level) {
    case VornLogLevel::debug: return SystemLogMirror::Type::debug;
    case VornLogLevel::info: return SystemLogMirror::Type::info;
    case VornLogLevel::warn:
    case VornLogLevel::error: return SystemLogMirror::Type::error;
  }
  return SystemLogMirror::Type::info;
}

// Appends the whole line, or returns the error that stopped it.
std::error_code appendLine(const std::filesystem::path& file, std::string_view bytes) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    return {errno, std::generic_category()};
  }
  std::error_code result;
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      result = {errno, std::generic_category()};
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (::close(descriptor) != 0 && !result) {
    result = {errno, std::generic_category()};
  }
  return result;
}

}  // namespace

VornAppLogger::Services VornAppLogger::platformServices() {
  return {SystemLogMirror::syslogMirror(), FileManager::desktop()};
}

VornAppLogger& VornAppLogger::shared(std::string_view appName, VersionProvider versionProvider) {
  static std::mutex registryMutex;
  static std::map<std::string, std::unique_ptr<VornAppLogger>, std::less<>> registry;
  std::lock_guard lock(registryMutex);
  const auto found = registry.find(appName);
  if (found != registry.end()) {
    return *found->second;
  }
  if (!versionProvider) {
    // The program's version is fixed when it is built, so it is read once.
    versionProvider = [version = VornAppVersion::current(VornBundle::main(), "1.0.0", "100")] {
      return version;
    };
  }
  auto logger = std::make_unique<VornAppLogger>(std::string(appName), std::nullopt, sharedMaxFileBytes,
                                                sharedMaxRotatedFiles, std::move(versionProvider));
  auto& stored = *registry.emplace(std::string(appName), std::move(logger)).first->second;
  return stored;
}

VornAppLogger::VornAppLogger(std::string appName, std::optional<std::filesystem::path> directory,
                             uint64_t maxFileBytes, int maxRotatedFiles,
                             VersionProvider versionProvider, Services services)
    : appName_(std::move(appName)),
      logDirectoryURL_(directory ? *directory : velmoraDataDirectory(appName_) / "logs"),
      currentLogFileURL_(logDirectoryURL_ / (fileStem(appName_) + ".log")),
      maxFileBytes_(std::max<uint64_t>(maxFileBytes, 4096)),
      maxRotatedFiles_(std::max(maxRotatedFiles, 1)),
      subsystem_("com.velmora." + fileStem(appName_)),
      services_(std::move(services)),
      versionProvider_(std::move(versionProvider)) {}

std::filesystem::path VornAppLogger::rotatedFileURL(int index) const {
  return currentLogFileURL_.string() + "." + number::integer(index);
}

std::string VornAppLogger::redactSecrets(std::string_view text) { return secretRedaction::redact(text); }

void VornAppLogger::log(VornLogLevel level, VornLogCategory category, std::string_view message) {
  const VornAppVersion version = versionProvider_ ? versionProvider_() : VornAppVersion{};
  VornLogEntry entry{uuid::randomUppercase(),
                     iso8601::formatMilliseconds(iso8601::Clock::now()),
                     level,
                     std::string(category.name()),
                     redactSecrets(message),
                     version.shortVersion,
                     version.buildNumber};

  if (const auto& mirror = services_.systemLog) {
    const auto type = mirrorType(level);
    if (mirror->isEnabled(type)) {
      mirror->write(subsystem_, "runtime", type, "[" + entry.category + "] " + entry.message);
    }
  }

  const std::string line = entry.encodedLine() + "\n";
  std::lock_guard lock(lock_);
  std::error_code error;
  std::filesystem::create_directories(logDirectoryURL_, error);
  if (error) {
    reportWriteFailure(error.message());
    return;
  }
  rotateIfNeededLocked();
  if (const auto failure = appendLine(currentLogFileURL_, line)) {
    reportWriteFailure(failure.message());
  }
}

void VornAppLogger::reportWriteFailure(std::string_view reason) const {
  const std::string text = "[VornAppLogger:" + appName_ + "] write failed: " + std::string(reason) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void VornAppLogger::rotateIfNeededLocked() {
  std::error_code error;
  const auto size = std::filesystem::file_size(currentLogFileURL_, error);
  if (error || size < maxFileBytes_) {
    return;
  }
  std::filesystem::remove(rotatedFileURL(maxRotatedFiles_), error);
  for (int index = maxRotatedFiles_ - 1; index >= 1; --index) {
    if (std::filesystem::exists(rotatedFileURL(index), error)) {
      std::filesystem::rename(rotatedFileURL(index), rotatedFileURL(index + 1), error);
    }
  }
  std::filesystem::rename(currentLogFileURL_, rotatedFileURL(1), error);
}

std::vector<VornLogEntry> VornAppLogger::recentEntries(size_t limit, VornLogLevel minimumLevel) const {
  limit = std::max<size_t>(limit, 1);
  std::vector<VornLogEntry> entries;
  std::lock_guard lock(lock_);
  std::error_code error;
  const auto text = readWholeFile(currentLogFileURL_, error);
  if (!text || text->empty()) {
    return entries;
  }
  std::string_view rest(*text);
  while (!rest.empty() && entries.size() < limit) {
    const size_t lineFeed = rest.rfind('\n', rest.size() - 1);
    const size_t start = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
    const auto line = rest.substr(start);
    rest = rest.substr(0, lineFeed == std::string_view::npos ? 0 : lineFeed);
    if (line.empty()) {
      continue;
    }
    auto entry = VornLogEntry::decodeLine(line);
    if (entry && entry->level >= minimumLevel) {
      entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

std::string VornAppLogger::exportPlainText(size_t limit, VornLogLevel minimumLevel) const {
  auto entries = recentEntries(limit, minimumLevel);
  std::reverse(entries.begin(), entries.end());
  std::string text;
  for (const auto& entry : entries) {
    if (!text.empty()) {
      text.push_back('\n');
    }
    text += "[" + entry.timestamp + "] [" + std::string(label(entry.level)) + "] [v" + entry.version +
            "#" + entry.build + "] [" + entry.category + "] " + entry.message;
  }
  return text;
}

void VornAppLogger::revealInFileManager() const {
  std::error_code error;
  std::filesystem::create_directories(logDirectoryURL_, error);
  if (!services_.fileManager) {
    return;
  }
  if (std::filesystem::exists(currentLogFileURL_, error)) {
    services_.fileManager->showItem(currentLogFileURL_);
  } else {
    services_.fileManager->openFolder(logDirectoryURL_);
  }
}

void VornAppLogger::clear() {
  std::lock_guard lock(lock_);
  std::error_code error;
  std::filesystem::remove(currentLogFileURL_, error);
  for (int index = 1; index <= maxRotatedFiles_; ++index) {
    std::filesystem::remove(rotatedFileURL(index), error);
  }
}

}  // namespace vorn
