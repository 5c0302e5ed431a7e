#pragma once
// The suite's live status as the window shows it: the merged virtual-memory
// summary and the memory sibling's offload progress. Reading it touches the
// telemetry folder and the kernel's memory figures, so it is read on a pool
// thread, once at the start and then every few seconds while this object
// lives; `changed` fires on the GUI thread when what was read differs from
// before. Views follow it through their ViewRefresh. GUI thread only.

#include "VornKit/System/TindleLiveStatus.h"
#include "VornKit/System/VornVirtualMemorySummary.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace sorvik {

struct SuiteLiveSnapshot {
  vorn::VornVirtualMemorySummary summary;
  std::optional<vorn::TindleOffloadLiveProgress> offload;

  friend bool operator==(const SuiteLiveSnapshot&, const SuiteLiveSnapshot&) = default;
};

class SuiteLiveStatus : public QObject {
  Q_OBJECT

 public:
  using Reader = std::function<SuiteLiveSnapshot()>;

  static constexpr std::chrono::milliseconds defaultInterval{3000};

  // `reader` runs on a pool thread; by default it reads this session's
  // telemetry folder and kernel.
  explicit SuiteLiveStatus(QObject* parent = nullptr, Reader reader = systemReader(),
                           std::chrono::milliseconds interval = defaultInterval);

  const SuiteLiveSnapshot& snapshot() const { return snapshot_; }
  bool hasRead() const { return hasRead_; }
  // Reads again now (a read still running is not doubled).
  void readNow();

  static Reader systemReader();

  // The window's one status, made with the system reader on first use (on
  // the GUI thread, once the application object exists, which owns it):
  // every view that shows the status follows this one, so the folder and
  // the kernel's files are read once every few seconds, not once a view.
  static SuiteLiveStatus& shared();

 Q_SIGNALS:
  void changed();

 private:
  Reader reader_;
  QTimer timer_;
  SuiteLiveSnapshot snapshot_;
  bool hasRead_ = false;
  bool reading_ = false;
};

}  // namespace sorvik
