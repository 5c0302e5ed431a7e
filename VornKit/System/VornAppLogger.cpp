#include "VornKit/System/VornAppLogger.h"

#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/System/SecretRedaction.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/FolderOwner.h"
#include "VornKit/Utilities/Iso8601.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"
#include "VornKit/Utilities/Uuid.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <thread>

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

// A log file this process opened (made, perhaps) in its folder: made by
// root among another user's files, it is theirs, so that the user's own
// runs go on appending to it (vorn::giveToFolderOwner).
void keepTheFolderOwners(int file, const std::filesystem::path& path) {
  if (::geteuid() != 0) {
    return;
  }
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const UniqueDescriptor place(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (place.get() >= 0) {
    (void)giveToFolderOwner(file, place.get());
  }
}

// Appends the whole line, or returns the error that stopped it. Only a
// regular file is written: a FIFO or device at the path would block the open
// (with the logger's lock held) or swallow the line, and a symbolic link
// would send it elsewhere.
std::error_code appendLine(const std::filesystem::path& file, std::string_view bytes) {
  UniqueDescriptor descriptor(
      ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644));
  if (descriptor.get() < 0) {
    return {errno, std::generic_category()};
  }
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) {
    return {errno, std::generic_category()};
  }
  if (!S_ISREG(status.st_mode)) {
    return std::make_error_code(std::errc::operation_not_supported);
  }
  keepTheFolderOwners(descriptor.get(), file);
  const int flags = ::fcntl(descriptor.get(), F_GETFL);
  if (flags < 0 || ::fcntl(descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return {errno, std::generic_category()};
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return {errno, std::generic_category()};
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (::close(descriptor.release()) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

// Holds the log file itself exclusively, so that other processes writing
// the same log (a second copy of the application) rotate and append one at
// a time. The lock is on the file under the log's name, never on one beside
// it that a cleaner could remove to let two writers in at once: a rotation
// gives the name a new file, so the lock is checked once taken and taken
// again on what the name holds now. Without a log file that can be locked (a
// FIFO or a link in its place, which appendLine refuses) the logger still
// writes: the lock only guards against other processes.
class LogFileLock {
 public:
  explicit LogFileLock(const std::filesystem::path& currentFile) : currentFile_(currentFile) {
    // A log rewritten by another writer while this one waited is that
    // writer's progress; anything else counts, this many times at most.
    constexpr int maximumAttempts = 64;
    for (int attempt = 0; attempt < maximumAttempts;) {
      UniqueDescriptor descriptor(::open(currentFile.c_str(),
                                         O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644));
      struct stat opened {};
      if (descriptor.get() < 0 || ::fstat(descriptor.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        return;
      }
      bool waited = false;
      if (::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0) {
        waited = true;
        while (::flock(descriptor.get(), LOCK_EX) != 0) {
          if (errno != EINTR) {
            return;
          }
        }
      }
      device_ = opened.st_dev;
      inode_ = opened.st_ino;
      if (stands()) {
        descriptor_ = std::move(descriptor);
        return;
      }
      attempt += waited ? 0 : 1;
    }
  }

  // Whether the lock is held on the file the log's name holds now.
  bool stands() const {
    struct stat now {};
    return ::lstat(currentFile_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_;
  }
  bool held() const { return descriptor_.get() >= 0; }

 private:
  std::filesystem::path currentFile_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  UniqueDescriptor descriptor_;  // closing it releases the lock
};

// Control characters (C0 and DEL) as visible escapes, so that a message
// cannot start a line of its own in the export or the system log: "\n",
// "\r", "\t", and "\u001B" for the others.
std::string showingControlCharacters(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= 0x20 && byte != 0x7F) {
      shown.push_back(character);
    } else if (character == '\n') {
      shown += "\\n";
    } else if (character == '\r') {
      shown += "\\r";
    } else if (character == '\t') {
      shown += "\\t";
    } else {
      static constexpr char digits[] = "0123456789ABCDEF";
      shown += "\\u00";
      shown.push_back(digits[byte >> 4]);
      shown.push_back(digits[byte & 0xF]);
    }
  }
  return shown;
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
      logDirectoryURL_(directory ? *directory : ownFolderPath(OwnFolder::applicationData, appName_) / "logs"),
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

namespace {

// The loggers that write off the calling thread, for a fatal signal's
// handler: set once each, never cleared (shared loggers live as long as the
// process).
constexpr size_t crashLoggerSlots = 8;
std::atomic<VornAppLogger*> crashLoggers[crashLoggerSlots];

// What each fatal signal did before, to be done once the lines are written.
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction fatalSignalsBefore[std::size(fatalSignals)];

}  // namespace

void VornAppLogger::log(VornLogLevel level, VornLogCategory category, std::string_view message) {
  const VornAppVersion version = versionProvider_ ? versionProvider_() : VornAppVersion{};
  VornLogEntry entry{uuid::randomUppercase(),
                     iso8601::formatMilliseconds(iso8601::Clock::now()),
                     level,
                     std::string(category.name()),
                     redactSecrets(message),
                     version.shortVersion,
                     version.buildNumber};

  PendingLine pendingLine{entry.encodedLine() + "\n", {}};
  if (const auto& mirror = services_.systemLog) {
    const auto type = mirrorType(level);
    if (mirror->isEnabled(type)) {
      pendingLine.mirrored = {type, showingControlCharacters("[" + entry.category + "] " + entry.message)};
    }
  }
  {
    std::lock_guard pending(pendingLock_);
    if (writesOffTheCallingThread_) {
      pendingLines_.push_back(std::move(pendingLine));
      linesQueued_.notify_one();
      return;
    }
  }
  mirrorLine(pendingLine);
  writeLine(pendingLine.line);
}

void VornAppLogger::mirrorLine(const PendingLine& line) const {
  if (line.mirrored) {
    services_.systemLog->write(subsystem_, "runtime", line.mirrored->first, line.mirrored->second);
  }
}

VornAppLogger::~VornAppLogger() {
  for (std::atomic<VornAppLogger*>& slot : crashLoggers) {
    VornAppLogger* self = this;
    slot.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
  }
  waitForPendingLines();
  {
    std::lock_guard pending(pendingLock_);
    stopping_ = true;
  }
  linesQueued_.notify_all();
  if (writer_.joinable()) {
    writer_.join();
  }
}


void writeLoggersPendingLinesInCrash() noexcept {
  for (std::atomic<VornAppLogger*>& slot : crashLoggers) {
    if (VornAppLogger* logger = slot.load(std::memory_order_acquire)) {
      logger->writePendingLinesInCrash();
    }
  }
}

namespace {

void onFatalSignal(int signal) {
  const int saved = errno;
  writeLoggersPendingLinesInCrash();
  // What the signal did before (the default: end the process, with a core
  // where that is asked for) happens once the handler returns: a fault
  // faults again, and a raised signal waits until then.
  for (size_t index = 0; index < std::size(fatalSignals); ++index) {
    if (fatalSignals[index] == signal) {
      ::sigaction(signal, &fatalSignalsBefore[index], nullptr);
    }
  }
  ::raise(signal);
  errno = saved;
}

void writeLinesOnFatalSignals() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (size_t index = 0; index < std::size(fatalSignals); ++index) {
      struct sigaction action {};
      action.sa_handler = onFatalSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_ONSTACK;
      ::sigaction(fatalSignals[index], &action, &fatalSignalsBefore[index]);
    }
  });
}

}  // namespace

void VornAppLogger::writeOffTheCallingThread() {
  {
    std::lock_guard pending(pendingLock_);
    if (writesOffTheCallingThread_) {
      return;
    }
    writesOffTheCallingThread_ = true;
  }
  writer_ = std::thread([this] { writePendingLines(); });
  for (std::atomic<VornAppLogger*>& slot : crashLoggers) {
    VornAppLogger* empty = nullptr;
    if (slot.compare_exchange_strong(empty, this, std::memory_order_acq_rel)) {
      break;
    }
  }
  writeLinesOnFatalSignals();
}

void VornAppLogger::writePendingLines() {
  std::unique_lock pending(pendingLock_);
  while (true) {
    linesQueued_.wait(pending, [this] { return !pendingLines_.empty() || stopping_; });
    if (pendingLines_.empty()) {
      return;  // stopping, and every line written
    }
    // The line stays queued while it is written (a deque keeps its
    // elements where they are as lines join it), so a crash meanwhile
    // still finds it.
    const PendingLine& line = pendingLines_.front();
    pending.unlock();
    mirrorLine(line);
    writeLine(line.line);
    firstWritten_.store(true, std::memory_order_release);
    pending.lock();
    pendingLines_.pop_front();
    firstWritten_.store(false, std::memory_order_release);
    if (pendingLines_.empty()) {
      pendingWritten_.notify_all();
    }
  }
}

void VornAppLogger::waitForPendingLines() const {
  std::unique_lock pending(pendingLock_);
  pendingWritten_.wait(pending, [this] { return pendingLines_.empty(); });
}

void VornAppLogger::writePendingLinesInCrash() noexcept {
  // The queue changes only under its lock, held for a step at a time: a
  // lock that stays taken belongs to the thread that crashed, and the lines
  // are then left as they are.
  bool locked = false;
  for (int attempt = 0; attempt < 1000 && !locked; ++attempt) {
    locked = pendingLock_.try_lock();
  }
  if (!locked) {
    return;
  }
  const int file =
      ::open(currentLogFileURL_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
  if (file >= 0) {
    size_t skip = firstWritten_.load(std::memory_order_acquire) ? 1 : 0;
    for (const PendingLine& line : pendingLines_) {
      if (skip > 0) {
        --skip;
        continue;
      }
      std::string_view bytes(line.line);
      while (!bytes.empty()) {
        const ssize_t written = ::write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
          continue;
        }
        if (written <= 0) {
          break;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
      }
    }
    ::close(file);
  }
  pendingLock_.unlock();
}

void VornAppLogger::writeLine(const std::string& line) {
  std::lock_guard lock(lock_);
  std::error_code error;
  createFolders(logDirectoryURL_, error);
  if (error) {
    reportWriteFailure(error.message());
    return;
  }
  // The size is read again under the lock: another process may have
  // rotated since. A held lock that no longer stands on the file under the
  // log's name (removed meanwhile) rotates nothing: the holder of that
  // file's lock decides, so a rotation happens once.
  const LogFileLock logLock(currentLogFileURL_);
  if (!logLock.held() || logLock.stands()) {
    rotateIfNeededLocked();
  }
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
  waitForPendingLines();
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
    text += showingControlCharacters("[" + entry.timestamp + "] [" + std::string(label(entry.level)) +
                                     "] [v" + entry.version + "#" + entry.build + "] [" + entry.category +
                                     "] " + entry.message);
  }
  return text;
}

void VornAppLogger::revealInFileManager(FileManager::Outcome outcome) const {
  std::error_code error;
  std::filesystem::create_directories(logDirectoryURL_, error);
  if (!services_.fileManager) {
    if (outcome) {
      outcome(false);
    }
    return;
  }
  if (std::filesystem::exists(currentLogFileURL_, error)) {
    services_.fileManager->showItem(currentLogFileURL_, std::move(outcome));
  } else {
    services_.fileManager->openFolder(logDirectoryURL_, std::move(outcome));
  }
}

void VornAppLogger::clear() {
  waitForPendingLines();
  std::lock_guard lock(lock_);
  const LogFileLock logLock(currentLogFileURL_);
  std::error_code error;
  std::filesystem::remove(currentLogFileURL_, error);
  for (int index = 1; index <= maxRotatedFiles_; ++index) {
    std::filesystem::remove(rotatedFileURL(index), error);
  }
}

}  // namespace vorn
