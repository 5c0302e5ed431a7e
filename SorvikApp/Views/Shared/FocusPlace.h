#pragma once
// Where the keyboard focus goes when the view itself takes away what held it
// (a page stack shows another page, a panel is made anew, the scan overlay
// goes): into what took its place, never on to the window's first control,
// where Qt's focus chain would leave it. GUI thread only.

#include <QObject>
#include <QPointer>
#include <Qt>

class QWidget;

namespace sorvik::focusPlace {

// Whether `widget` can take the focus by the keys now: shown, enabled and
// reached by Tab.
bool takesFocus(const QWidget& widget);

// The first control below `area` that the keys reach, in the window's tab
// order; null for none.
QWidget* firstControl(const QWidget& area);

// What takes the focus in place of `before`, which no longer can: the first
// control of the page a page stack above it shows now instead of the one it
// lay in; else the first control of `area`, else `area` itself. `before`
// may be null (gone); null only without an `area`.
QWidget* replacement(const QWidget* before, QWidget* area);

// The reason a focus moved for the user is given with: it keeps the ring as
// it was, shown after a key and hidden after a click (VornFocusRingTracker).
Qt::FocusReason movedFocusReason();

// A control disabled while it has the keys (a scan's button, while its scan
// runs) loses them to the next control, as Qt does; once it is enabled
// again, the keys come back to it, unless the user pressed a key or a button
// meanwhile. One per window, for the widgets of `window`.
class DisabledControlKeeper : public QObject {
 public:
  explicit DisabledControlKeeper(QWidget& window);
  ~DisabledControlKeeper() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusChanged(QWidget* old, QWidget* now);
  void forget();

  QWidget& window_;
  QPointer<QWidget> waiting_;
};

}  // namespace sorvik::focusPlace
