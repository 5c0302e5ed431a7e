#pragma once
// The one base of every painted list whose rows hold controls (preview,
// ignore, reveal, Trash, Uninstall, a check box, the row itself where a
// click on it acts). A view describes its controls once (look, symbol or
// label, tint, accessible name and tooltip in both languages, the id its
// action is known by) and, per row, where each stands and its state; this
// class owns everything else, the same in every list:
// - the click: a press and a release on the same control of the same row,
//   judged by the left button alone; the hovered and the pressed control;
// - the keys, once `install` put it on its view: the arrows move between
//   rows (the view's own keys), Tab and Shift+Tab or Left and Right between
//   the current row's controls (Tab leaves the list past its last one),
//   Space and Return work the control that has the focus (Space toggles a
//   check box), the Menu key or Shift+F10 lists the row's controls in a
//   menu, Delete asks for the Trash where the row offers it;
// - the keyboard's place when the list is made anew (a removal, an undo, a
//   new scan, a new folder): the row of the same item where it is still
//   listed, else the row that took its place in the same list, else the
//   first row of a new one (or the folder the item lay in, on the way up);
//   a list emptied keeps that place for its rows coming back (an undo);
//   the ring stands on that row itself, not on one of its controls, and
//   stays on the rows as the arrows move it, until Tab, Left or Right
//   choose a control (Space previews, Delete asks);
// - the item each action names: a menu's entries, a tooltip, a click (its
//   press and release) and a screen reader's control hold the item their
//   row showed when they were made (itemKey), never the row's number, and
//   act on that item wherever the list holds it then, or not at all (a
//   scan may have reordered or remade the list in between);
// - the focus ring (the kit's) around the control that has the focus;
// - what assistive technology reads: each row's controls are children of
//   the row with their name, role, state and action
//   (RowActionAccessibility.h), so a screen reader says "Uninstall,
//   button" and can press it.
// Every action runs through `trigger`. GUI thread only.

#include "SorvikApp/Views/Shared/SymbolPixmapCache.h"
#include "VornKit/Localization/VornText.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAbstractItemView;
class QKeyEvent;
class QMenu;

namespace sorvik {

class RowActionDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int noTarget = -1;

  // How a control is drawn: a bare symbol filling its place, a glass plate
  // with an optional symbol before a label, or by the row's own painting
  // (a check box, a button of the row's own look, the row itself).
  enum class Look { symbol, plate, painted };
  // What it is to assistive technology and to the keys.
  enum class Role { button, checkBox };
  // Its texts and symbol name are views of string literals, kept as long as
  // the delegate.
  struct Button {
    int id = noTarget;
    Look look = Look::symbol;
    std::string_view symbol{};
    QColor tint{};  // the symbol look's
    std::string_view englishLabel{};  // the plate look's
    std::string_view turkishLabel{};
    // Empty: the button has no tooltip of its own (the row's shows, if any).
    std::string_view englishTip{};
    std::string_view turkishTip{};
    // What a screen reader calls it where it shows no label; empty: the
    // label, else the tooltip.
    std::string_view englishName{};
    std::string_view turkishName{};
    // Its name with the row's item in place of "%1" ("Move “%1” to Trash"),
    // where the row names one: a screen reader that reads the control alone
    // still says what it acts on. Empty: the name above.
    std::string_view englishItemName{};
    std::string_view turkishItemName{};
    Role role = Role::button;
    // Delete asks for it: it moves the row's item to the Trash.
    bool movesToTrash = false;

    Button withoutTip() const {
      Button copy = *this;
      copy.englishTip = copy.turkishTip = {};
      return copy;
    }
    Button withTurkishTip(std::string_view tip) const {
      Button copy = *this;
      copy.turkishTip = tip;
      return copy;
    }
    Button painted() const {
      Button copy = *this;
      copy.look = Look::painted;
      return copy;
    }
  };
  // The controls the lists share, with the tooltip most of them show.
  static Button previewButton(int id);
  static Button ignoreButton(int id);
  static Button revealButton(int id);
  static Button trashButton(int id);
  // A row's check box, painted by the row.
  static Button checkBox(int id);
  // A place in a row that takes a click: a control or the row itself.
  struct Target {
    int id = noTarget;
    QRectF rect;        // empty: not in this row
    double margin = 0;  // how far around `rect` a pointer still counts
    bool checked = false;  // a check box's state
    bool enabled = true;
    // The row itself (or its card): a click counts here only where no
    // other control of the row is.
    bool wholeRow = false;
  };

  // The target under `point` in the row drawn in `rowRect`, or noTarget.
  int targetAt(const QRect& rowRect, const QModelIndex& index, const QPointF& point) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const final;

  // Paints the row's check box in `rect` (for the views' row painting).
  void paintCheckBox(QPainter& painter, const QRectF& rect, bool on) const;

  // Puts the delegate on `view` and takes its keys, focus and pointer
  // moves. Once per view; the delegate works on that view only.
  void install(QAbstractItemView& view);
  // The view it was installed on; none while that view is being destroyed.
  QAbstractItemView* view() const;

  // ---- What the keys, the menu and assistive technology use ----
  // The row's targets that show now (in the view's geometry), in key order.
  std::vector<Target> shownTargets(const QModelIndex& index) const;
  QString targetName(const QModelIndex& index, int id) const;
  QString targetDescription(const QModelIndex& index, int id) const;
  Role targetRole(int id) const;
  // Works the target of the row as its click does; false when it has no
  // action there now.
  bool activate(const QModelIndex& index, int id);
  // The control of the current row that has the keyboard focus, noTarget
  // for the row itself.
  int focusedTarget() const { return focusedTarget_; }
  // Gives the current row and its control `id` the keyboard focus (the
  // view's focus stays where it is).
  void focusTarget(const QModelIndex& index, int id);
  // The row's actions as a menu, one entry per shown control (a check box
  // as a checkable entry); the caller shows it. Each entry holds the item
  // it names, not the row: chosen after a new scan moved the item to
  // another row, it acts there; the menu closes when its item leaves the
  // list.
  QMenu* makeRowMenu(const QModelIndex& index, QWidget* parent);

  // A control as it names its item: what a menu entry and a screen reader's
  // control hold, so that acting on it later (a new scan may have reordered
  // or remade the list in between) finds that item, or nothing.
  struct NamedTarget {
    std::string row;   // the row's item (itemKey)
    std::string item;  // the control's own item (targetItemKey)
    int button = noTarget;  // the kind of control (buttonOf)
    int rowHint = -1;  // where the row stood: looked at first
  };
  // None where the row names no item.
  std::optional<NamedTarget> nameTarget(const QModelIndex& index, int id) const;
  // The row and the control that stand for the named one now; none where
  // its item is no longer listed (or no longer shows that control).
  std::optional<std::pair<QModelIndex, int>> locate(const NamedTarget& named) const;
  // Works the named control as its click does; false where it is gone.
  bool activate(const NamedTarget& named);
  // The row of the view's list that holds the item `key` now, the rows
  // nearest `nearRow` looked at first; invalid where none does.
  QModelIndex rowOfItem(const std::string& key, int nearRow) const;
  // What identifies the row's item across a reset or a reorder of the
  // list: an id, else its path (see itemKey).
  std::optional<std::string> itemKeyOf(const QModelIndex& index) const { return itemKey(index); }

  // The view's property, true while one of its painted controls has the
  // keyboard focus: Space is that control's, not the preview's.
  static constexpr const char* controlHasFocusProperty = "rowControlHasFocus";
  // The model's property that names the list it holds now (the folder a
  // folder's list shows): rows made anew under another name are a new list,
  // where the keyboard starts at the top. A model without it holds one list.
  static constexpr const char* listPlaceProperty = "rowListPlace";

  // The file or folder the keyboard is on: the item of the current row, or,
  // where a row holds several, the one whose control has the focus. What
  // Space previews; none where the row shows no file.
  virtual std::optional<std::string> focusedItemPath() const;

 Q_SIGNALS:
  // The keyboard focus moved to another row or control (for assistive
  // technology).
  void focusedTargetChanged(const QModelIndex& index, int id);

 protected:
  RowActionDelegate(std::vector<Button> buttons, QObject* parent);

  virtual vorn::VornLanguage language() const = 0;
  // The row's targets, in key order (left to right); none for a row that
  // takes no click (a header, a row whose item is gone).
  virtual std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const = 0;
  // Everything of the row but its symbol and plate buttons, which are
  // painted over it.
  virtual void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const = 0;
  // Runs the target's action for the row; false when there is none.
  virtual bool trigger(int row, int id) = 0;
  // The tooltip over the row where no button has one of its own.
  virtual QString rowToolTip(const QModelIndex&) const { return {}; }
  // The path of the file or folder the row shows, if it shows one: what
  // Space previews, and what the keyboard's place follows when the list is
  // made anew.
  virtual std::optional<std::string> itemPath(const QModelIndex&) const { return std::nullopt; }
  // What names the row's item across a reset or a reorder of the list, for
  // the menu, the tooltip, the click and assistive technology: the item's id
  // where paths may repeat or be missing, by default itemPath. Every row
  // that shows controls names one; none for a row that does not (a header).
  virtual std::optional<std::string> itemKey(const QModelIndex& index) const { return itemPath(index); }
  // What target `id` acts on, where a row holds several items (a card's
  // files); the row's item by default.
  virtual std::optional<std::string> targetItemKey(const QModelIndex& index, int /*id*/) const {
    return itemKey(index);
  }
  // The name of the row's item as the row shows it, for its controls'
  // accessible names; by default the last component of itemPath. Empty:
  // the row names no item.
  virtual QString itemName(const QModelIndex& index) const;
  // The id of the Button that describes target `id`, where a row holds
  // several controls of one kind (a card's files); the same id by default.
  virtual int buttonOf(int id) const { return id; }
  // A control's accessible name and tooltip where its texts are not fixed
  // (a label made from the row, a presenter's text); empty: the button's.
  virtual QString dynamicName(const QModelIndex&, int /*id*/) const { return {}; }
  virtual QString dynamicTip(const QModelIndex&, int /*id*/) const { return {}; }

  // The pointer over, and the left button down on, the row's control now.
  bool isHovered(const QModelIndex& index, int id) const;
  bool isPressed(const QModelIndex& index, int id) const;

  // Runs `action` once the event being handled is done: it may reset the
  // list (a selection, an ignore) under the delegate's feet.
  bool runAfterEvent(std::function<void()> action);
  // Adds `id` to the set, or takes it out when it is there.
  template <typename Field>
  static void toggleMember(Field& field, const std::string& id) {
    field.mutate([&](std::set<std::string>& chosen) {
      if (!chosen.erase(id)) {
        chosen.insert(id);
      }
    });
  }

  SymbolPixmapCache& symbols() const { return symbols_; }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const Button* button(int id) const;
  // The button's name without the row's item.
  QString plainName(const Button& button) const;
  void paintButton(QPainter& painter, const Button& button, const Target& target, bool hovered,
                   bool pressed) const;
  QRect rowRect(const QModelIndex& index) const;
  void updateRow(const QModelIndex& index) const;
  bool takeKey(QKeyEvent& event);
  // Moves the focus `step` controls along the current row; false at its end.
  bool stepFocus(int step);
  void showRowMenu(const QModelIndex& index, const QPoint& globalPosition);
  // After the rows changed (a reset, a reorder, rows removed or rewritten):
  // the open menu closes where its item left the list, and the tooltip
  // where its row shows another item now.
  void rowsChanged();
  void setHovered(const QModelIndex& index, int id);
  void currentRowChanged(const QModelIndex& current, const QModelIndex& previous);
  // Before and after the model is made anew: where the keyboard was, and
  // the row it goes on from.
  void notePlace();
  void restorePlace();
  int rowAfterReset() const;
  // The row itself as a place of the keys: its whole-row target where it
  // has one, else noTarget.
  int rowTarget(const QModelIndex& index) const;
  void announceFocus();
  // Whether Space works the focused control (a check box, a button) rather
  // than what the list does with it (the preview); the view's property.
  bool spaceIsTheControls() const;
  void publishControlFocus();

  std::vector<Button> buttons_;
  mutable SymbolPixmapCache symbols_;
  // A QObject pointer: a view being destroyed is no longer a view.
  QPointer<QObject> view_;
  // Where the left button went down: the row and its target.
  QPersistentModelIndex pressedIndex_;
  int pressedTarget_ = noTarget;
  // The item of that row when the button went down: a release on a row
  // that shows another one by then is no click.
  std::optional<std::string> pressedItem_;
  // The row menu left open and the item it names.
  QPointer<QMenu> openMenu_;
  std::string openMenuItem_;
  int openMenuRow_ = -1;
  // The tooltip shown over a row: its text, row and item.
  struct ShownTip {
    QString text;
    int row = -1;
    std::optional<std::string> item;
  };
  std::optional<ShownTip> shownTip_;
  QPersistentModelIndex hoveredIndex_;
  int hoveredTarget_ = noTarget;
  int focusedTarget_ = noTarget;
  // The keys stand on the row itself, not on a control, and stay on the
  // rows as the current row moves.
  bool ringOnRow_ = true;
  // The keyboard's place before a reset of the model: its row (-1 for
  // none), that row's item and the list's name.
  struct Place {
    int row = -1;
    std::optional<std::string> item;
    QVariant list;
  };
  Place placeBeforeReset_;
  // The place the keys had when a reset left the list empty (none: -1).
  Place placeOfEmptiedList_;
  // The item of the current row when it became current.
  std::optional<std::string> currentItem_;
};

}  // namespace sorvik
