#pragma once
// The kit's floating tool panel as a window: frameless, a tool window that
// stays above the application's windows, of a fixed size, opened at an
// anchor or centred on the screen under the pointer (VornFloatingPanel.h),
// hidden by Escape, by the caller or (optionally) when it stops being the
// active window, and moved by dragging any part of it that is not a text
// field, slider or scroll bar (content added after it was shown included).
// Each way of hiding reports onDismiss and names itself in dismissed();
// Escape is also reported by itself first. GUI thread only.

#include "VornKit/Design/VornFloatingPanel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vorn {

class VornFloatingPanelWindow : public QWidget {
  Q_OBJECT

 public:
  // Why the panel was hidden.
  enum class CloseReason { escapePressed, hide, toggle, resignKey };
  Q_ENUM(CloseReason)

  // A widget that tracks drags itself (so that a press on it or inside it
  // never moves the panel) carries this property set to true.
  static constexpr const char* tracksDragProperty = "vornTracksDrag";

  VornFloatingPanelWindow(QSize size, bool dismissOnResignKey, std::function<void()> onDismiss = {});

  // `content` replaces the earlier content (which is deleted, unless it is
  // the same widget again); it fills the panel.
  void show(bool centredOnActiveScreen, std::optional<QRect> anchor, QWidget* content);
  void toggle(bool centredOnActiveScreen, std::optional<QRect> anchor, const std::function<QWidget*()>& content);
  void hidePanel();

  const VornPanelDragTracker& drag() const { return drag_; }

 signals:
  // A drag passed its threshold; `frame`: the panel's after the first move.
  void dragBegan(QRect frame);
  void dragMoved(QPoint origin);
  void dragEnded(QPoint origin);
  void dragCancelled();
  // Escape was pressed (after the cancellation of a drag it interrupted).
  void escapePressed();
  void dismissed(vorn::VornFloatingPanelWindow::CloseReason reason);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool handleMouse(QWidget* target, QEvent* event);
  void applyCursor(const VornPanelDragTracker::Outcome& outcome);
  void dismiss(CloseReason reason);
  void watch(QWidget* widget);

  QSize size_;
  bool dismissOnResignKey_;
  std::function<void()> onDismiss_;
  QPointer<QWidget> content_;
  VornPanelDragTracker drag_;
};

}  // namespace vorn
