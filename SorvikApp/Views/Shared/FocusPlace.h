#pragma once
// Where the keyboard focus goes when the view itself takes away what held it
// (a page stack shows another page, a panel is made anew, the scan overlay
// goes): into what took its place, never on to the window's first control,
// where Qt's focus chain would leave it. GUI thread only.

#include <QObject>
#include <QPointer>
#include <Qt>

#include <vector>

class QAbstractItemView;
class QStackedWidget;
class QWidget;

namespace sorvik::focusPlace {

// Whether `widget` can take the focus by the keys now: shown, enabled and
// reached by Tab.
bool takesFocus(const QWidget& widget);

// The first control below `area` that the keys reach, in the window's tab
// order; null for none.
QWidget* firstControl(const QWidget& area);

// The first list below `area` that the keys reach now, in the window's tab
// order (a module's main list); null for none.
QAbstractItemView* firstList(const QWidget& area);

// Puts every control below `area` that Tab can reach (shown or not), in
// their order, right after `anchor` in the window's tab order: a list made
// after its panel (its controls join the end of the window's chain) is
// reached from its panel's first controls, not after every other one.
void placeKeysAfter(QWidget& anchor, const QWidget& area);

// Chains the controls of `parts` in the window's tab order in the order of
// the parts given, each part's own controls (shown or not) in the order they
// had: the first part's first control stays where it was and every other
// follows it. A part may be a control or a widget holding controls; a null
// part is skipped. A widget given its place after its window was made (its
// controls join the end of the window's chain) takes its turn here.
void chainInOrder(const std::vector<QWidget*>& parts);

// What takes the focus in place of `before`, which no longer can: the first
// control of the page a page stack above it shows now instead of the one it
// lay in; else the first control of `area`, else `area` itself. `before`
// may be null (gone); null only without an `area`.
QWidget* replacement(const QWidget* before, QWidget* area);

// The reason a focus moved for the user is given with: it keeps the ring as
// it was, shown after a key and hidden after a click (VornFocusRingTracker).
Qt::FocusReason movedFocusReason();

// Keeps the keys within a page stack while its pages change: made before a
// change, it notes whether the keys are in the stack; at its end, if they
// were and the page shown now does not hold them (the page that had them
// was hidden, or its list destroyed and made anew), it gives them to that
// page's list, else its first control, else the page itself where it takes
// the keys (a busy card: "Arranging…", "Scanning…"). Without it they fall
// to whatever Qt finds next, the window's toolbar as often as not, and the
// keys typed meanwhile act there.
class KeysInStack {
 public:
  explicit KeysInStack(QStackedWidget& stack);
  ~KeysInStack();
  KeysInStack(const KeysInStack&) = delete;
  KeysInStack& operator=(const KeysInStack&) = delete;

 private:
  QPointer<QStackedWidget> stack_;
  QPointer<QWidget> before_;
  bool held_;
};

// Makes `card`, a card that stands in a list's place while its work runs,
// a place of the keys: they stay on it (and its keys reach nothing under
// it) until the list comes back; a screen reader reads `name`.
void takesKeysWhileBusy(QWidget& card);

// A control that loses the keys because it went away while it had them
// (disabled, as a scan's button while its scan runs; hidden, as a list whose
// last row was removed gives its place to a note) loses them as Qt has it;
// once it can take them again (enabled, shown again by an undo), the keys
// come back to it, unless the user moved on meanwhile: pressed a key that
// is no shortcut (a shortcut, Ctrl+Z, acts on the window and moves no keys),
// or a mouse button. One per window, for the widgets of `window`.
class GoneControlKeeper : public QObject {
 public:
  explicit GoneControlKeeper(QWidget& window);
  ~GoneControlKeeper() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusChanged(QWidget* old, QWidget* now);
  void forget();
  void giveBack();

  QWidget& window_;
  QPointer<QWidget> waiting_;
};

}  // namespace sorvik::focusPlace
