#pragma once
// How every view follows the workspace: each change the view model
// announces (before it makes it) only asks for a refresh, and one queued
// refresh per turn of the event loop reads the state again, then repaints
// the view as a whole: one repaint for the twenty writes of a
// reconciliation.
//
// Why as a whole: the widgets a refresh changes ask for their own repaints,
// and an item view lays out new rows only later (on a zero timer, or when it
// is next painted). When the repaint comes first, the view lays its rows out
// while it is being painted, and Qt drops the repaint of the new rows asked
// for during that paint: the rows that happened to be dirty before (the old
// current row, a hovered one) show the new state, the others the old one,
// until some other event repaints them. With every widget of the view asked
// to repaint in full before that pass, nothing asked for during it is
// needed: every row is painted after the layout. GUI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace sorvik {

class ViewRefresh : public QObject {
  Q_OBJECT

 public:
  // `refresh` reads the state into the widgets of `view`, which owns this.
  ViewRefresh(QWidget& view, std::function<void()> refresh);

  // One refresh after the current burst of announcements.
  void schedule();
  // Refreshes and repaints now (a view's first reading, its own action, a
  // test); a refresh scheduled before it then reads nothing again.
  void runNow();
  bool isPending() const { return pending_; }

  // For views that follow a flood of progress reports (a thousand a
  // second): at most one refresh per `interval`, the next one as soon as the
  // interval since the end of the last has passed. Nothing is lost: the
  // refresh reads the state as it is then.
  void setMinimumInterval(std::chrono::milliseconds interval) { minimumInterval_ = interval; }
  // Whether a refresh also asks every widget of the view to repaint in full
  // (the default, see above). Views without item views turn it off: their
  // widgets repaint themselves when a refresh changes what they show, and
  // nothing else is painted again.
  void setRepaintsWholeView(bool whole) { repaintsWholeView_ = whole; }

 private:
  QWidget& view_;
  std::function<void()> refresh_;
  bool pending_ = false;
  bool repaintsWholeView_ = true;
  std::chrono::milliseconds minimumInterval_{0};
  QElapsedTimer sinceLastRun_;
};

}  // namespace sorvik
