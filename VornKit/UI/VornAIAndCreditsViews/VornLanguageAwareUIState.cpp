#include "VornKit/UI/VornAIAndCreditsViews/VornLanguageAwareUIState.h"

#include "VornKit/Localization/VornLanguage.h"

#include <QCoreApplication>

namespace vorn {

VornLanguageAwareUIState::VornLanguageAwareUIState(QObject* parent)
    : QObject(parent), self_(std::make_shared<VornLanguageAwareUIState*>(this)) {
  std::weak_ptr<VornLanguageAwareUIState*> weak = self_;
  observer_ = VornNotificationCenter::shared().addObserver(
      std::string(vornLanguageDidChange), [weak](const VornNotification&) {
        QCoreApplication* application = QCoreApplication::instance();
        if (weak.expired() || application == nullptr) {
          return;
        }
        // Always a later turn of the GUI thread's loop, also when the
        // change was posted there: the state is destroyed on that thread
        // only, so the check there cannot race its destruction.
        QMetaObject::invokeMethod(
            application,
            [weak] {
              if (const auto self = weak.lock()) {
                (*self)->raiseRevision();
              }
            },
            Qt::QueuedConnection);
      });
}

VornLanguageAwareUIState::~VornLanguageAwareUIState() {
  observer_.reset();
  self_.reset();
}

void VornLanguageAwareUIState::raiseRevision() {
  ++languageRevision_;
  Q_EMIT languageRevisionChanged(languageRevision_);
}

void VornCreditsHeaderPillUIState::setPopoverPresented(bool presented) {
  if (isPopoverPresented_ == presented) {
    return;
  }
  isPopoverPresented_ = presented;
  Q_EMIT popoverPresentedChanged(presented);
}

}  // namespace vorn

#include "moc_VornLanguageAwareUIState.cpp"
