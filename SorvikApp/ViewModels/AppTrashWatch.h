#pragma once
// The App Trash Guard's watch on the user's Trash (the freedesktop.org Trash,
// "$XDG_DATA_HOME/Trash/files"): notices an application moved there while
// its files stay behind, and reports one alert per such application.
//
// `start` returns at once and replaces any earlier watch, so one watch runs;
// `stop` ends it, and returns at once too; `isWatching` answers at once
// (true while a start is still under way). The handler is called on the watcher's own thread, never
// on the GUI thread: it must hand the alert back (see WayBack), with the run
// of the watch it was given to, since a call under way as `stop` returns
// (or a restart replaces the handler) still comes back after it. A watcher
// that cannot watch the folder keeps quiet and reports isWatching() false.

#include "SorvikApp/ViewModels/PendingEngineResults.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sorvik {

struct TrashGuardAlert {
  Shared<TrashedAppLeftoverAlert> alert;  // published as it is
  // What the guard's log line tells of it, read off the alert by the watcher.
  std::string appName;
  int64_t leftoverCount = 0;
  int64_t totalLeftoverBytes = 0;
};

class AppTrashWatch {
 public:
  using AlertHandler = std::function<void(const TrashGuardAlert&)>;

  virtual ~AppTrashWatch() = default;
  virtual void start(AlertHandler onAlert) = 0;
  virtual void stop() = 0;
  virtual bool isWatching() const = 0;
};

}  // namespace sorvik
