/*
 * Answers accessibility queries for an item view whose delegate is a RowActionDelegate, though its
 * rows and controls are only painted. makeInterface() gives such a view a ListInterface, which
 * makes row and control interfaces on demand, registers them with QAccessible and keeps their ids
 * by row number and control id. Those interfaces remember which item they stand for and go back to
 * the delegate for geometry, text, state and actions. A kept one is handed out again only while
 * isValid() holds, and ModelWatch drops them all when the model's rows change. The delegate must
 * be on the view before adopt() runs.
 */
#include "SorvikApp/Views/Shared/RowActionAccessibility.h"

#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::rowAccessibility {
namespace {

// A view being destroyed is no longer a view: its interfaces are invalid.
QAbstractItemView* viewOf(const QPointer<QObject>& object) { return qobject_cast<QAbstractItemView*>(object.data()); }

// Null for a null view and for a view with another kind of delegate; makeInterface() relies on the
// second case to decline such views.
RowActionDelegate* delegateOf(const QAbstractItemView* view) {
  return view != nullptr ? qobject_cast<RowActionDelegate*>(view->itemDelegate()) : nullptr;
}

// Assistive technology works in screen coordinates, the view's rectangles in viewport ones. Only
// the corner is mapped: with the viewport at (100, 200) on screen, a 300x20 row at (0, 40) becomes
// a 300x20 rectangle at (100, 240).
QRect onScreen(const QAbstractItemView& view, const QRect& inViewport) {
  return {view.viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
}

class ListInterface;

// Whether the view's row `row` holds the item `item` (none: a row that
// names no item) now.
bool holds(QAbstractItemView* view, int row, const std::optional<std::string>& item) {
  // The order matters: each test uses what the one before it established. The row count is read
  // anew because an interface can be asked about a row number the model no longer has.
  if (view == nullptr || delegateOf(view) == nullptr || row >= view->model()->rowCount(view->rootIndex())) {
    return false;
  }
  // Two empty optionals compare equal, so a row without an item key stays valid as long as it
  // still has none.
  return delegateOf(view)->itemKeyOf(view->model()->index(row, 0, view->rootIndex())) == item;
}

// Unlike holds(), this tests nothing: the view must have its RowActionDelegate when an interface
// is constructed.
std::optional<std::string> itemAt(QAbstractItemView* view, int row) {
  return delegateOf(view)->itemKeyOf(view->model()->index(row, 0, view->rootIndex()));
}

// One row of the list, standing for the item it held when made: once the
// row holds another one, it is invalid.
class RowInterface : public QAccessibleInterface {
 public:
  RowInterface(QAbstractItemView* view, int row) : viewObject_(view), row_(row), item_(itemAt(view, row)) {}

  bool isValid() const override { return holds(view(), row_, item_); }
  // No QObject stands behind a painted row, so QAccessible can't look it up by object; the list
  // registers it and finds it again by id.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view() != nullptr ? view()->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view()); }
  QAccessibleInterface* child(int index) const override;
  // Counts the same shown targets, in the same order, that child() and indexOfChild() work on, so
  // the three agree on positions.
  int childCount() const override { return isValid() ? static_cast<int>(targets().size()) : 0; }
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text kind) const override {
    if (!isValid()) {
      return {};
    }
    // The accessible text role wins; the display text stands in only where that role is empty.
    if (kind == QAccessible::Name) {
      const QString name = modelIndex().data(Qt::AccessibleTextRole).toString();
      return name.isEmpty() ? modelIndex().data(Qt::DisplayRole).toString() : name;
    }
    if (kind == QAccessible::Description) {
      return modelIndex().data(Qt::AccessibleDescriptionRole).toString();
    }
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return isValid() ? onScreen(*view(), view()->visualRect(modelIndex())) : QRect(); }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.focusable = true;
    // Focus belongs to the row only when no control has it. With a control focused,
    // focusedTarget() is that control's id, and its TargetInterface reports the focus instead.
    state.focused = view()->hasFocus() && view()->currentIndex() == modelIndex() &&
                    delegateOf(view())->focusedTarget() == RowActionDelegate::noTarget;
    // One visible strip is enough to count as on screen; only a row wholly outside the viewport is
    // marked.
    if (!view()->viewport()->rect().intersects(view()->visualRect(modelIndex()))) {
      state.offscreen = true;
    }
    return state;
  }

  // Made from the row number on each call, so no index is kept across model changes. It needs a
  // living view, which is why the callers test isValid() first.
  QModelIndex modelIndex() const { return view()->model()->index(row_, 0, view()->rootIndex()); }
  std::vector<RowActionDelegate::Target> targets() const { return delegateOf(view())->shownTargets(modelIndex()); }
  QAbstractItemView* view() const { return viewOf(viewObject_); }
  int row() const { return row_; }

 private:
  // Turns null when the view is destroyed, so an interface that outlives its view answers as
  // invalid.
  QPointer<QObject> viewObject_;
  int row_;
  std::optional<std::string> item_;
};

// One control of a row, standing for the item it acts on when made: once
// its row holds another one, it is invalid, and its action acts on nothing
// else.
class TargetInterface : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // The item key and the named target are both taken now, at construction; isValid() and
  // doAction() later compare and act on these, not on whatever the row has come to hold.
  TargetInterface(QAbstractItemView* view, int row, int id)
      : viewObject_(view),
        row_(row),
        id_(id),
        item_(itemAt(view, row)),
        named_(delegateOf(view)->nameTarget(view->model()->index(row, 0, view->rootIndex()), id)) {}

  // Takes both: the row must hold the same item, and the control must still be among those shown.
  // A control that its row has stopped showing makes the interface invalid even with the item in
  // place.
  bool isValid() const override { return holds(view(), row_, item_) && target().has_value(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view() != nullptr ? view()->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text kind) const override {
    if (!isValid()) {
      return {};
    }
    if (kind == QAccessible::Name) {
      return delegateOf(view())->targetName(modelIndex(), id_);
    }
    if (kind == QAccessible::Description) {
      return delegateOf(view())->targetDescription(modelIndex(), id_);
    }
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  // toAlignedRect() rounds outwards to whole pixels: a control from x 10.4 to 30.4 is reported
  // from 10 to 31, so no part of it is cut off.
  QRect rect() const override {
    const std::optional<RowActionDelegate::Target> shown = target();
    return shown ? onScreen(*view(), shown->rect.toAlignedRect()) : QRect();
  }
  QAccessible::Role role() const override {
    return isCheckBox() ? QAccessible::CheckBox : QAccessible::Button;
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    const std::optional<RowActionDelegate::Target> shown = target();
    if (!shown) {
      state.invalid = true;
      return state;
    }
    state.focusable = true;
    state.focused = view()->hasFocus() && view()->currentIndex() == modelIndex() &&
                    delegateOf(view())->focusedTarget() == id_;
    // A disabled control is still listed and described; only its action does nothing, because
    // activate() tests the enabled flag again.
    state.disabled = !shown->enabled;
    if (isCheckBox()) {
      state.checkable = true;
      state.checked = shown->checked;
    }
    if (!view()->viewport()->rect().intersects(shown->rect.toAlignedRect())) {
      state.offscreen = true;
    }
    return state;
  }
  // QAccessible reaches the action methods only through here. The cast is needed because the
  // action interface is the second base class and sits at another address than `this`; a bare
  // `this` returned as void* would be read as the wrong type.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  // One action, its name depending on the role. An invalid interface offers none, and doAction()
  // leans on that for its own check.
  QStringList actionNames() const override {
    if (!isValid()) {
      return {};
    }
    return {isCheckBox() ? toggleAction() : pressAction()};
  }
  // The one test covers both refusals: an action name this control doesn't have, and an interface
  // that is no longer valid, whose list of actions is empty.
  void doAction(const QString& action) override {
    if (!actionNames().contains(action)) {
      return;
    }
    // A named target is searched for by its keys. The other branch serves rows or controls without
    // a key, where the row number and control id are all there is to go by.
    if (named_) {
      delegateOf(view())->activate(*named_);
    } else {
      delegateOf(view())->activate(modelIndex(), id_);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  int id() const { return id_; }
  QAbstractItemView* view() const { return viewOf(viewObject_); }

 private:
  // Tolerates a view or delegate that is gone, so role() can still answer, with Button, for an
  // invalid interface.
  bool isCheckBox() const {
    return delegateOf(view()) != nullptr && delegateOf(view())->targetRole(id_) == RowActionDelegate::Role::checkBox;
  }
  QModelIndex modelIndex() const { return view()->model()->index(row_, 0, view()->rootIndex()); }
  // Looked up anew on each call, since position, enabled and checked state may have changed.
  // Compares the control id alone; whether the row still holds the item is for isValid() to test.
  // Returns a copy, as the list searched is a temporary.
  std::optional<RowActionDelegate::Target> target() const {
    if (view() == nullptr || delegateOf(view()) == nullptr || row_ >= view()->model()->rowCount(view()->rootIndex())) {
      return std::nullopt;
    }
    for (const RowActionDelegate::Target& shown : delegateOf(view())->shownTargets(modelIndex())) {
      if (shown.id == id_) {
        return shown;
      }
    }
    return std::nullopt;
  }

  QPointer<QObject> viewObject_;
  int row_;
  int id_;
  std::optional<std::string> item_;
  std::optional<RowActionDelegate::NamedTarget> named_;
};

// Drops the list's row and control interfaces when the rows change: an
// interface names a row by its number.
class ModelWatch : public QObject {
 public:
  // With `this` as context, the connections end with the watch. dataChanged is not among them:
  // rows rewritten in place are caught by kept(), which tests each interface against the item its
  // row holds at that moment.
  ModelWatch(QAbstractItemModel* model, std::function<void()> dropAll) : dropAll_(std::move(dropAll)) {
    connect(model, &QAbstractItemModel::modelReset, this, [this] { dropAll_(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { dropAll_(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { dropAll_(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { dropAll_(); });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { dropAll_(); });
  }

 private:
  std::function<void()> dropAll_;
};

// The root of the tree, and the cache of everything below it. The maps are mutable because
// QAccessible asks through const methods, while a first question has to add an entry.
class ListInterface : public QAccessibleWidget {
 public:
  explicit ListInterface(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::List) {
    watch_ = std::make_unique<ModelWatch>(view->model(), [this] { dropAll(); });
  }
  // The row and control interfaces are registered with QAccessible and would stay there if the
  // maps merely went away, so they are deleted by id.
  ~ListInterface() override { dropAll(); }

  QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(object()); }

  int childCount() const override { return view()->model()->rowCount(view()->rootIndex()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) {
      return nullptr;
    }
    return rowInterface(index);
  }
  // The cast turns away null and other kinds of interface, the view comparison the rows of another
  // list.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* row = dynamic_cast<const RowInterface*>(child);
    return row != nullptr && row->view() == view() ? row->row() : -1;
  }
  // Takes a screen point, which indexAt() needs in viewport coordinates. Past the last row the
  // index is invalid and there is no child.
  QAccessibleInterface* childAt(int x, int y) const override {
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? rowInterface(index.row()) : nullptr;
  }
  // A current row alone is not focus: while the view lacks the keyboard, nothing in it is reported
  // as focused.
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid()) {
      return nullptr;
    }
    return focused(current, delegateOf(view())->focusedTarget());
  }

  QAccessibleInterface* focused(const QModelIndex& index, int id) const {
    return id == RowActionDelegate::noTarget ? rowInterface(index.row()) : targetInterface(index.row(), id);
  }
  // The interface made for the row (or its control) while it holds the same
  // item; a row that holds another one now (a model that rewrote its rows
  // without a word) gets one of its own.
  QAccessibleInterface* rowInterface(int row) const {
    if (QAccessibleInterface* made = kept(rows_, row)) {
      return made;
    }
    // From registration on, QAccessible owns the interface and the map holds only its id; freeing
    // it goes through deleteAccessibleInterface().
    auto* made = new RowInterface(view(), row);
    rows_[row] = QAccessible::registerAccessibleInterface(made);
    return made;
  }
  QAccessibleInterface* targetInterface(int row, int id) const {
    if (QAccessibleInterface* made = kept(targets_, std::pair{row, id})) {
      return made;
    }
    auto* made = new TargetInterface(view(), row, id);
    targets_[{row, id}] = QAccessible::registerAccessibleInterface(made);
    return made;
  }

 private:
  // Gives back a kept interface that is still valid. Otherwise it clears the entry, so the caller
  // can put a new interface under the same key; the callers must therefore ask here before they
  // make one.
  template <typename Made, typename Key>
  static QAccessibleInterface* kept(Made& made, const Key& key) {
    const auto found = made.find(key);
    if (found == made.end()) {
      return nullptr;
    }
    QAccessibleInterface* interface = QAccessible::accessibleInterface(found->second);
    if (interface != nullptr && interface->isValid()) {
      return interface;
    }
    // The id may already be unknown to QAccessible, and then only the map entry is left to remove.
    if (interface != nullptr) {
      QAccessible::deleteAccessibleInterface(found->second);
    }
    made.erase(found);
    return nullptr;
  }

  // Each map is emptied before its interfaces are deleted, so a query that came in meanwhile would
  // find no id that is on its way out.
  void dropAll() {
    for (const auto& [row, id] : std::exchange(rows_, {})) {
      QAccessible::deleteAccessibleInterface(id);
    }
    for (const auto& [key, id] : std::exchange(targets_, {})) {
      QAccessible::deleteAccessibleInterface(id);
    }
  }

  // Its callback captures this list, so it must not outlive it; owning it here ends both together.
  std::unique_ptr<ModelWatch> watch_;
  mutable std::map<int, QAccessible::Id> rows_;
  mutable std::map<std::pair<int, int>, QAccessible::Id> targets_;
};

// Asking may make the list's interface through the factory. Null where the view has an interface
// of another class.
ListInterface* listOf(QAbstractItemView* view) {
  return dynamic_cast<ListInterface*>(QAccessible::queryAccessibleInterface(view));
}

// An invalid row leaves the list empty, so every index falls out of range and gives null. The
// index is a position, not an id: with controls 7 and 3 shown, child(1) is control 3.
QAccessibleInterface* RowInterface::child(int index) const {
  const std::vector<RowActionDelegate::Target> shown = isValid() ? targets() : std::vector<RowActionDelegate::Target>();
  ListInterface* list = listOf(view());
  if (list == nullptr || index < 0 || index >= static_cast<int>(shown.size())) {
    return nullptr;
  }
  return list->targetInterface(row_, shown[static_cast<size_t>(index)].id);
}

// The inverse of child(): with controls 7 and 3 shown, control 3 gives 1. Null, another kind of
// interface, an invalid row and a control not shown give -1.
int RowInterface::indexOfChild(const QAccessibleInterface* child) const {
  const auto* control = dynamic_cast<const TargetInterface*>(child);
  if (control == nullptr || !isValid()) {
    return -1;
  }
  const std::vector<RowActionDelegate::Target> shown = targets();
  for (size_t at = 0; at < shown.size(); ++at) {
    if (shown[at].id == control->id()) {
      return static_cast<int>(at);
    }
  }
  return -1;
}

// Uses the pointer's own hit test, so the control found is the one a click there would work.
// Disabled controls are passed over and give null, as does bare row surface.
QAccessibleInterface* RowInterface::childAt(int x, int y) const {
  if (!isValid()) {
    return nullptr;
  }
  const QModelIndex index = modelIndex();
  const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
  const int id = delegateOf(view())->targetAt(view()->visualRect(index), index, at);
  ListInterface* list = listOf(view());
  return id == RowActionDelegate::noTarget || list == nullptr ? nullptr : list->targetInterface(row_, id);
}

// Goes through the list's cache, so a control and the list hand out the same row interface while
// that row stays valid.
QAccessibleInterface* TargetInterface::parent() const {
  ListInterface* list = listOf(view());
  return list != nullptr ? list->rowInterface(row_) : nullptr;
}

// Null tells QAccessible to go on to its other factories. The delegate is tested when the view is
// asked about, so one queried before it has its delegate gets Qt's own interface, which adopt()
// replaces.
QAccessibleInterface* makeInterface(const QString&, QObject* object) {
  auto* view = qobject_cast<QAbstractItemView*>(object);
  if (view == nullptr || delegateOf(view) == nullptr || view->model() == nullptr) {
    return nullptr;
  }
  return new ListInterface(view);
}

}  // namespace

// The static's initializer runs on the first call only, so adopt() can call this for every view.
void installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(makeInterface);
    return true;
  }();
  (void)installed;
}

void adopt(QAbstractItemView& view) {
  installFactory();
  if (!QAccessible::isActive()) {
    return;  // the interface is made when first asked for, by then ours
  }
  // For a view not asked about before, this already makes the right interface; only one cached
  // earlier can be of another class.
  QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(&view);
  if (existing != nullptr && dynamic_cast<ListInterface*>(existing) == nullptr) {
    // Made before the delegate was put on the view: the next query makes
    // this one.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
  }
}

// Does nothing while no assistive technology listens, so that moving the focus doesn't build
// interfaces nobody reads.
void announceFocus(QAbstractItemView& view, const QModelIndex& index, int id) {
  if (!QAccessible::isActive() || !index.isValid()) {
    return;
  }
  ListInterface* list = listOf(&view);
  QAccessibleInterface* focused = list != nullptr ? list->focused(index, id) : nullptr;
  if (focused == nullptr) {
    return;
  }
  // Built from the interface rather than from an object, since rows and controls have no QObject
  // to name.
  QAccessibleEvent event(focused, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

}  // namespace sorvik::rowAccessibility
