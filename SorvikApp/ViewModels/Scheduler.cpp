/*
 * Hands each action to a Qt timer that checks the stop token when it fires.
 */
#include "SorvikApp/ViewModels/Scheduler.h"

#include <QTimer>

#include <utility>

namespace sorvik {

QtScheduler::QtScheduler(QObject* context) : context_(context) {}

void QtScheduler::after(std::chrono::milliseconds delay, std::stop_token stop, Action action) {
  QTimer::singleShot(delay, Qt::PreciseTimer, context_,
                     [stop = std::move(stop), action = std::move(action)] {
                       // A stop does not end the timer: the captured action is held until its due
                       // time, then skipped.
                       if (!stop.stop_requested()) {
                         action();
                       }
                     });
}

}  // namespace sorvik
