#pragma once
// How the screenshot programs take a picture of what the screen shows: they
// wait for the state the picture is of (a run's report, a panel's first
// figures, a language reaching every view), never for a fixed time alone, and
// grab the window from the screen with the frame the desktop drew around it.
// The scripts run them on a private display with a window manager
// (scripts/lib/private-display.sh).

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "VornKit/Design/VornTitlebarMetricsObserver.h"
#include "VornKit/Design/VornUnifiedTitlebar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace sorvik::pictures {

// Whether every view of every window has read the state it was last told of.
inline bool viewsSettled() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    for (const ViewRefresh* refresh : top->findChildren<ViewRefresh*>()) {
      if (refresh->isPending()) {
        return false;
      }
    }
  }
  return true;
}

// Whether `window` is on the screen in the frame the desktop drew around it.
inline bool framed(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle != nullptr && handle->isExposed() && handle->frameMargins().top() > 0;
}

// Whether the desktop has framed `window` and the window has published the
// title-bar metrics of a framed window (its content laid out for them).
inline bool framedByDesktop(const QWidget& window) {
  const vorn::VornTitlebarMetricsObserver* titlebar = vorn::VornTitlebarMetricsObserver::of(window);
  return framed(window) && titlebar != nullptr &&
         titlebar->metrics().leadingClearance < vorn::VornUnifiedTitlebarMetrics::fallbackLeadingClearance;
}

// Whether the window's views speak `language` (the sidebar reads the
// language as every view does; when() waits for all of them to have read it).
inline bool speaks(const MainWorkspaceView& content, vorn::VornLanguage language) {
  return content.sidebar().tabButton(CleanModuleTab::smartCare)->title() ==
         QString::fromStdString(title(CleanModuleTab::smartCare, language));
}

// Switches the interface to `language`. A toast keeps the words it came in:
// the pictures in the other language are not of it.
inline void switchLanguage(CleanWorkspaceViewModel& viewModel, vorn::VornLanguage language) {
  viewModel.toast.set(std::nullopt);
  viewModel.language.set(language);
}

// Whether `widget` is shown and its window exposed: a dialog, a sheet or a
// menu the screen shows.
inline bool onScreen(const QWidget* widget) {
  return widget != nullptr && widget->isVisible() && widget->window()->windowHandle() != nullptr &&
         widget->window()->windowHandle()->isExposed();
}

// Paints every window now, so that the screen shows what the widgets hold.
inline void paintAll() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible()) {
      top->repaint();
    }
  }
}

// `area` of the screen `window` is on, as the screen shows it.
inline QPixmap grabScreen(const QWidget& window, const QRect& area) {
  return window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

// The window with its frame and whatever lies over it (a sheet, a menu).
inline QPixmap grabFramed(const QWidget& window) { return grabScreen(window, window.frameGeometry()); }

// Runs `then` once `ready` holds (asked every 20 ms) and the views have
// settled, after `settle` more for what is drawn by others (the window
// manager's frames) or eases in (a ring's sweep), with every window painted;
// `late` instead when that has not come within `limit`.
inline void when(std::function<bool()> ready, std::function<void()> then, std::function<void()> late,
                 std::chrono::milliseconds settle = std::chrono::milliseconds(250),
                 std::chrono::milliseconds limit = std::chrono::minutes(2)) {
  auto* poll = new QTimer;
  auto since = std::make_shared<QElapsedTimer>();
  since->start();
  QObject::connect(poll, &QTimer::timeout, [=] {
    if (ready() && viewsSettled()) {
      poll->stop();
      poll->deleteLater();
      QTimer::singleShot(settle, [then] {
        paintAll();
        then();
      });
    } else if (since->elapsed() > limit.count()) {
      poll->stop();
      poll->deleteLater();
      late();
    }
  });
  poll->start(20);
}

// A step of a picture program: it does something, and the step after it
// waits until the screen can show what it did.
struct Step {
  std::function<void()> act;
  std::function<bool()> ready;
};

// Runs `steps` from `next` in turn, each once the one before is ready
// (when()), then `done`; `late` with the number of the step that did not
// come in time.
inline void runSteps(std::shared_ptr<const std::vector<Step>> steps, std::function<void()> done,
                     std::function<void(size_t)> late, size_t next = 0) {
  if (next == steps->size()) {
    done();
    return;
  }
  (*steps)[next].act();
  when((*steps)[next].ready, [=] { runSteps(steps, done, late, next + 1); }, [=] { late(next); });
}

}  // namespace sorvik::pictures
