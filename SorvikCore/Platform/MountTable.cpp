#include "SorvikCore/Platform/MountTable.h"

#include "VornKit/Utilities/PathText.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>

namespace sorvik {
namespace {

// The live table. The kernel marks an open mountinfo descriptor with POLLPRI
// (and POLLERR) whenever a mount or unmount happens in this namespace, so the
// file is read again only then. A table that cannot be read is reported as
// such, never as an empty one, and is tried again at the next call.
class LiveMountTable : public MountTable {
 public:
  explicit LiveMountTable(std::string file) : file_(std::move(file)) {}
  ~LiveMountTable() override {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }

  std::shared_ptr<const std::vector<std::string>> mountPoints() const override {
    std::lock_guard lock(mutex_);
    refresh();
    return cachedPoints_;
  }

  std::shared_ptr<const std::vector<MountInfoEntry>> entries() const override {
    std::lock_guard lock(mutex_);
    refresh();
    return cachedEntries_;
  }

 private:
  // Under `mutex_`.
  void refresh() const {
    // A forked process shares the open table, and with it the kernel's
    // mark of what was last read, with its parent and siblings: one of them
    // reading a change would hide it from the others, whose tables stay as
    // they were at the fork. A process of its own opens the table anew.
    if (descriptor_ >= 0 && opener_ != ::getpid()) {
      ::close(descriptor_);
      descriptor_ = -1;
    }
    if (descriptor_ < 0) {
      descriptor_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
      opener_ = ::getpid();
      forget();
    }
    if (descriptor_ < 0) {
      return;
    }
    bool changed = cachedPoints_ == nullptr;
    if (!changed) {
      pollfd watch{descriptor_, POLLPRI, 0};
      changed = ::poll(&watch, 1, 0) != 0;
    }
    if (changed) {
      const std::optional<std::string> text = readTable();
      // Every namespace has a root mount: an empty table was not read whole.
      if (!text || text->empty()) {
        ::close(descriptor_);
        descriptor_ = -1;
        forget();
        return;
      }
      std::vector<MountInfoEntry> entries = parseMountInfo(*text);
      std::vector<std::string> points;
      for (MountInfoEntry& entry : entries) {
        entry.mountPoint = vorn::standardizedPath(entry.mountPoint, {});
        points.push_back(entry.mountPoint);
      }
      cachedPoints_ = std::make_shared<const std::vector<std::string>>(std::move(points));
      cachedEntries_ = std::make_shared<const std::vector<MountInfoEntry>>(std::move(entries));
    }
  }

  void forget() const {
    cachedPoints_.reset();
    cachedEntries_.reset();
  }

  std::optional<std::string> readTable() const {
    std::string text;
    char buffer[16384];
    if (::lseek(descriptor_, 0, SEEK_SET) != 0) {
      return std::nullopt;
    }
    for (;;) {
      const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count < 0) {
        return std::nullopt;
      }
      if (count == 0) {
        return text;
      }
      text.append(buffer, static_cast<size_t>(count));
    }
  }

  std::string file_;
  mutable std::mutex mutex_;
  mutable int descriptor_ = -1;
  mutable pid_t opener_ = 0;  // the process that opened `descriptor_`
  mutable std::shared_ptr<const std::vector<std::string>> cachedPoints_;
  mutable std::shared_ptr<const std::vector<MountInfoEntry>> cachedEntries_;
};

const MountTable& liveTable() {
  static const LiveMountTable table("/proc/self/mountinfo");
  return table;
}

std::atomic<const MountTable*> installedTable{nullptr};

}  // namespace

std::shared_ptr<const std::vector<std::string>> MountTable::mountPoints() const {
  return liveTable().mountPoints();
}

std::shared_ptr<const std::vector<MountInfoEntry>> MountTable::entries() const {
  return liveTable().entries();
}

std::unique_ptr<MountTable> MountTable::readingFile(std::string file) {
  return std::make_unique<LiveMountTable>(std::move(file));
}

std::string MountTable::mountPointHolding(std::string_view path) const {
  std::string best = "/";
  const auto points = mountPoints();
  if (!points) {
    return best;
  }
  for (const std::string& mountPoint : *points) {
    if (mountPoint.size() > best.size() && vorn::pathLiesUnder(path, mountPoint)) {
      best = mountPoint;
    }
  }
  return best;
}

const MountTable& MountTable::current() {
  const MountTable* installed = installedTable.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : liveTable();
}

MountTable::Override::Override(const MountTable& table)
    : previous_(installedTable.exchange(&table, std::memory_order_acq_rel)) {}

MountTable::Override::~Override() { installedTable.store(previous_, std::memory_order_release); }

}  // namespace sorvik
