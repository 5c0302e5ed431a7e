#include "SorvikCore/Platform/MountTable.h"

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
      cached_ = std::make_shared<const std::vector<std::string>>(parseMountInfo(readTable()));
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

std::string decodeEscapes(std::string_view field) {
  const auto isOctal = [](char digit) { return digit >= '0' && digit <= '7'; };
  std::string decoded;
  decoded.reserve(field.size());
  for (size_t index = 0; index < field.size(); ++index) {
    if (field[index] == '\\' && index + 3 < field.size() && isOctal(field[index + 1]) &&
        isOctal(field[index + 2]) && isOctal(field[index + 3])) {
      decoded.push_back(static_cast<char>((field[index + 1] - '0') * 64 + (field[index + 2] - '0') * 8 +
                                          (field[index + 3] - '0')));
      index += 3;
      continue;
    }
    decoded.push_back(field[index]);
  }
  return decoded;
}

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

std::vector<std::string> MountTable::parseMountInfo(std::string_view text) {
  std::vector<std::string> mountPoints;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Fields: id, parent id, major:minor, root, mount point, ...
    std::string_view fields[5];
    size_t count = 0;
    while (count < 5 && !line.empty()) {
      const size_t space = line.find(' ');
      fields[count++] = line.substr(0, space);
      line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    }
    if (count == 5 && !fields[4].empty() && fields[4].front() == '/') {
      mountPoints.push_back(vorn::standardizedPath(decodeEscapes(fields[4]), {}));
    }
  }
  return mountPoints;
}

const MountTable& MountTable::current() {
  const MountTable* installed = installedTable.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : liveTable();
}

MountTable::Override::Override(const MountTable& table)
    : previous_(installedTable.exchange(&table, std::memory_order_acq_rel)) {}

MountTable::Override::~Override() { installedTable.store(previous_, std::memory_order_release); }

}  // namespace sorvik
