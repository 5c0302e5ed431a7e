/*
 * Polls a reader on a timer and keeps its latest result. The constructor and each timeout go
 * through readNow, which hands the reader to background work; the completion stores the snapshot
 * and emits changed only if it differs. The reading_ flag, raised before the hand-over and lowered
 * in the completion, makes requests in between no-ops.
 */
#include "SorvikApp/Support/SuiteLiveStatus.h"

#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/System/VornSuiteTelemetryBus.h"

#include <QCoreApplication>
#include <QPointer>

namespace sorvik {

SuiteLiveStatus::SuiteLiveStatus(QObject* parent, Reader reader, std::chrono::milliseconds interval)
    : QObject(parent), reader_(std::move(reader)) {
  timer_.setInterval(interval);
  connect(&timer_, &QTimer::timeout, this, &SuiteLiveStatus::readNow);
  timer_.start();
  readNow();
}

void SuiteLiveStatus::readNow() {
  if (reading_) {
    return;
  }
  reading_ = true;
  // The job runs its own copy of the reader, so it touches no member of this object.
  vorn::backgroundWork::run<SuiteLiveSnapshot>(this, [reader = reader_] { return reader(); },
                                               [this](SuiteLiveSnapshot read) {
                                                 reading_ = false;
                                                 // The first result is announced even if it equals
                                                 // the default-made snapshot_, because hasRead_ is
                                                 // still false.
                                                 if (hasRead_ && read == snapshot_) {
                                                   return;
                                                 }
                                                 hasRead_ = true;
                                                 snapshot_ = std::move(read);
                                                 Q_EMIT changed();
                                               });
}

SuiteLiveStatus& SuiteLiveStatus::shared() {
  // The application object owns the status; a process that makes a second
  // application object after the first is gone gets a status of its own.
  static QPointer<SuiteLiveStatus> status;
  if (status.isNull() || status->parent() != QCoreApplication::instance()) {
    status = new SuiteLiveStatus(QCoreApplication::instance());
  }
  return *status;
}

SuiteLiveStatus::Reader SuiteLiveStatus::systemReader() {
  return [] {
    const vorn::VornSuiteTelemetryBus& bus = vorn::VornSuiteTelemetryBus::shared();
    // One moment serves both reads, so the summary and the status's age are judged against the
    // same time.
    const auto now = std::chrono::system_clock::now();
    SuiteLiveSnapshot snapshot;
    snapshot.summary = bus.readVirtualMemorySummary(now);
    if (const auto status = bus.readTindleStatus(now, vorn::VornSuiteTelemetryBus::virtualMemoryStatusMaximumAgeSeconds)) {
      snapshot.offload = status->offloadProgress;
    }
    return snapshot;
  };
}

}  // namespace sorvik

#include "moc_SuiteLiveStatus.cpp"
