#include "SorvikApp/ViewModels/WayBack.h"

namespace sorvik {

QEvent::Type WayBackParcel::eventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

WayBackInbox& WayBackInbox::instance() {
  static WayBackInbox* const inbox = [] {
    auto* made = new WayBackInbox();
    // The GUI thread's, even when the first WayBack is made elsewhere.
    if (QCoreApplication* application = QCoreApplication::instance()) {
      made->moveToThread(application->thread());
    }
    return made;
  }();
  return *inbox;
}

bool WayBackInbox::event(QEvent* event) {
  // Before the first read of the event, whoever posted it.
  threadHandOff::acquired(event);
  if (event->type() != WayBackParcel::eventType()) {
    return QObject::event(event);
  }
  static_cast<WayBackParcel*>(event)->deliver();
  return true;
}

}  // namespace sorvik
