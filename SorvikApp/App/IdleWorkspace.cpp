/*
 * Holds a little state (tab, opened paths, last command that could not run) and emits changed()
 * after updating it, so that a view knows when to read it again. Language changes end in the same
 * signal. The preview toggle leaves this state alone and hands the focused path, if there is one,
 * to the shared preview controller.
 */
#include "SorvikApp/App/IdleWorkspace.h"

#include "SorvikApp/Support/QuickLookPreviewController.h"

#include <QApplication>
#include <QPointer>

namespace sorvik {

IdleWorkspace::IdleWorkspace(QObject* parent) : QObject(parent) {
  // The language may change on any thread; the change is shown on this one.
  languageObserver_ = vorn::VornNotificationCenter::shared().addObserver(
      std::string(vorn::vornLanguageDidChange), [self = QPointer<IdleWorkspace>(this)](const vorn::VornNotification&) {
        // Queued on the application object, so the QPointer is tested on the GUI thread, when the
        // call runs.
        QMetaObject::invokeMethod(
            qApp,
            [self] {
              if (self) {
                emit self->changed();
              }
            },
            Qt::QueuedConnection);
      });
}

vorn::VornLanguage IdleWorkspace::language() const { return vorn::VornLanguage::current(); }

void IdleWorkspace::selectTab(int tabIndex) {
  if (tabIndex < 0 || tabIndex >= workspaceTab::count) {
    return;
  }
  selectedTab_ = tabIndex;
  emit changed();
}

void IdleWorkspace::toggleQuickLookForFocusedItem() {
  const std::optional<QString> path = focusedPath_ ? focusedPath_() : std::nullopt;
  QuickLookPreviewController::shared().toggle(path);
}

void IdleWorkspace::handleDroppedPaths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const QString shown = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    // A path opened again moves to the end: a, b, then a gives b, a.
    openedPaths_.removeAll(shown);
    openedPaths_.append(shown);
  }
  emit changed();
}

void IdleWorkspace::unavailable(const char* command) {
  unavailableCommand_ = QString::fromLatin1(command);
  emit changed();
}

}  // namespace sorvik
