#include "SorvikCore/Platform/MountTable.h"

#include "SorvikCore/Platform/MountInfo.h"

#include "VornKit/Utilities/PathText.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace sorvik {
namespace {

// The live table. The kernel marks an open mountinfo descriptor with POLLPRI
// (and POLLERR) whenever a mount or unmount happens in this namespace, so the
// file is read again only then.
class LiveMountTable : public MountTable {
 public:
  std::shared_ptr<const std::vector<std::string>> mountPoints() const override {
    std::lock_guard lock(mutex_);
    if (descriptor_ < 0) {
      descriptor_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    }
    bool changed = cached_ == nullptr;
    if (descriptor_ >= 0 && !changed) {
      pollfd watch{descriptor_, POLLPRI, 0};
      changed = ::poll(&watch, 1, 0) != 0;
    }
    if (changed || descriptor_ < 0) {
      std::vector<std::string> points;
      for (const MountInfoEntry& entry : parseMountInfo(readTable())) {
        points.push_back(vorn::standardizedPath(entry.mountPoint, {}));
      }
      cached_ = std::make_shared<const std::vector<std::string>>(std::move(points));
    }
    return cached_;
  }

 private:
  std::string readTable() const {
    std::string text;
    if (descriptor_ < 0) {
      return text;
    }
    char buffer[16384];
    if (::lseek(descriptor_, 0, SEEK_SET) != 0) {
      return text;
    }
    for (;;) {
      const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count <= 0) {
        break;
      }
      text.append(buffer, static_cast<size_t>(count));
    }
    return text;
  }

  mutable std::mutex mutex_;
  mutable int descriptor_ = -1;
  mutable std::shared_ptr<const std::vector<std::string>> cached_;
};

const MountTable& liveTable() {
  static const LiveMountTable table;
  return table;
}

std::atomic<const MountTable*> installedTable{nullptr};

}  // namespace

std::shared_ptr<const std::vector<std::string>> MountTable::mountPoints() const {
  return liveTable().mountPoints();
}

std::string MountTable::mountPointHolding(std::string_view path) const {
  std::string best = "/";
  for (const std::string& mountPoint : *mountPoints()) {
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
